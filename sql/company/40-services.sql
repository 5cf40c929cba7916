-- Tables of service registration. Every statement may run again on an
-- existing database.

-- The cashier file: open items of sold services and their payment.
CREATE TABLE IF NOT EXISTS cashier (
  sn        INT NOT NULL AUTO_INCREMENT,
  paid      DECIMAL(18,4) NULL,
  dueamount DECIMAL(18,4) NULL,
  cashierid VARCHAR(50) NULL,
  receiptno VARCHAR(20) NULL,
  cashdate  DATE NULL,
  PRIMARY KEY (sn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The customer ledger: one row per posting to a customer. `agentid` is the
-- customer's number (`agencies.AgencyID`); manual journal entries write rows
-- with Status "GL" and srvcode 19 and the entry reference in `Docno`.
CREATE TABLE IF NOT EXISTS agentmove (
  sn             INT NOT NULL AUTO_INCREMENT,
  agentid        BIGINT NULL,
  GenAccno       VARCHAR(20) NULL,
  XDate          DATE NULL,
  Docno          VARCHAR(50) NULL,
  Orderno        VARCHAR(50) NULL,
  PrcComm        DECIMAL(18,4) NOT NULL DEFAULT 0,
  MonyComm       DECIMAL(18,4) NOT NULL DEFAULT 0,
  Debit          DECIMAL(18,4) NOT NULL DEFAULT 0,
  Credit         DECIMAL(18,4) NOT NULL DEFAULT 0,
  Balance        DECIMAL(18,4) NOT NULL DEFAULT 0,
  Remarks        VARCHAR(255) NULL,
  OpID           INT NULL,
  GenCompID      INT NULL,
  GenOfficeID    INT NULL,
  Status         VARCHAR(10) NULL,
  paxage         VARCHAR(20) NULL,
  exchangetkt    VARCHAR(50) NULL,
  fare           DECIMAL(18,4) NOT NULL DEFAULT 0,
  grandtot       DECIMAL(18,4) NOT NULL DEFAULT 0,
  paxname        VARCHAR(150) NULL,
  routex         VARCHAR(100) NULL,
  airlineid      VARCHAR(20) NULL,
  exchangeamount DECIMAL(18,4) NOT NULL DEFAULT 0,
  srvcode        INT NULL,
  tr             INT NOT NULL DEFAULT 0,
  xcurr          VARCHAR(10) NULL,
  amount         DECIMAL(18,4) NOT NULL DEFAULT 0,
  xrate          DECIMAL(18,6) NOT NULL DEFAULT 0,
  PRIMARY KEY (sn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The vendor ledger: `vendorid` holds the vendor's account number
-- (`vendors.GLaccno`); manual journal entries write rows with status "GL"
-- and srvstype 19 and the entry reference in `Docno`.
CREATE TABLE IF NOT EXISTS vendorstatment (
  sn          INT NOT NULL AUTO_INCREMENT,
  vendorid    BIGINT NULL,
  Agentid     BIGINT NOT NULL DEFAULT 0,
  srvstype    INT NULL,
  XDate       DATE NULL,
  Docno       VARCHAR(50) NULL,
  invoiceno   INT NOT NULL DEFAULT 0,
  status      VARCHAR(10) NULL,
  Debit       DECIMAL(18,4) NOT NULL DEFAULT 0,
  Credit      DECIMAL(18,4) NOT NULL DEFAULT 0,
  Balance     DECIMAL(18,4) NOT NULL DEFAULT 0,
  Description VARCHAR(255) NULL,
  xcurr       VARCHAR(10) NULL,
  xrate       DECIMAL(18,6) NOT NULL DEFAULT 0,
  amount      DECIMAL(18,4) NOT NULL DEFAULT 0,
  tr          INT NOT NULL DEFAULT 0,
  officeid    INT NULL,
  compromise  VARCHAR(20) NULL,
  PRIMARY KEY (sn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- ---------------------------------------------------------------- sold services

-- The service register: one row per registration (sale "NW", exchange "EX",
-- void "VO", refund "RF", modification "MD"). Its `sn` is the service's
-- `usn`, which every other row of the registration carries. Refund rows keep
-- most money columns negative. Amounts of the purchase currency `xcurr`
-- unless the name says otherwise (lc...: local currency, sale...: sale
-- currency). The ...ctype/...dtype/vdiscountype columns say how the value
-- beside them was entered: 1 percent of the base fare, 0 a fixed amount.
CREATE TABLE IF NOT EXISTS foreigntrans (
  sn             INT NOT NULL AUTO_INCREMENT,
  tr             INT NOT NULL DEFAULT 0,
  xdate          DATE NULL,
  vendglaccno    VARCHAR(20) NULL,
  clientglaccno  VARCHAR(20) NULL,
  srvscode       VARCHAR(10) NULL,
  docno          VARCHAR(20) NULL,
  status         VARCHAR(2) NULL,
  paxage         VARCHAR(3) NULL,
  Paxname        VARCHAR(75) NULL,
  xfrom          DATE NULL,
  xto            DATE NULL,
  remarks        VARCHAR(200) NULL,
  xcurr          VARCHAR(10) NULL,
  xrate          DECIMAL(18,6) NOT NULL DEFAULT 0,
  fcrvendprice   DECIMAL(18,4) NOT NULL DEFAULT 0,
  fcvendctype    INT NOT NULL DEFAULT 0,
  fcvendcvalue   DECIMAL(18,4) NOT NULL DEFAULT 0,
  fcvendcamount  DECIMAL(18,4) NOT NULL DEFAULT 0,
  fccompctype    INT NOT NULL DEFAULT 0,
  fccompcvalue   DECIMAL(18,4) NOT NULL DEFAULT 0,
  fccompcamount  DECIMAL(18,4) NOT NULL DEFAULT 0,
  fcagentdtype   INT NOT NULL DEFAULT 0,
  fcagentdvalue  DECIMAL(18,4) NOT NULL DEFAULT 0,
  fcagentdamount DECIMAL(18,4) NOT NULL DEFAULT 0,
  lccompcamount  DECIMAL(18,4) NOT NULL DEFAULT 0,
  lcagentdamount DECIMAL(18,4) NOT NULL DEFAULT 0,
  clientdue      DECIMAL(18,4) NOT NULL DEFAULT 0,
  description    VARCHAR(200) NULL,
  usersign       VARCHAR(50) NULL,
  refno          VARCHAR(20) NULL,
  vendtax        DECIMAL(18,4) NOT NULL DEFAULT 0,
  vdiscount      DECIMAL(18,4) NOT NULL DEFAULT 0,
  vdiscountype   INT NOT NULL DEFAULT 0,
  vdisvalue      DECIMAL(18,4) NOT NULL DEFAULT 0,
  carrier        VARCHAR(3) NOT NULL DEFAULT '0',
  salecurr       VARCHAR(10) NULL,
  salexrate      DECIMAL(18,6) NOT NULL DEFAULT 0,
  saleaddamount  DECIMAL(18,4) NOT NULL DEFAULT 0,
  saledisamount  DECIMAL(18,4) NOT NULL DEFAULT 0,
  fcvndfix       DECIMAL(18,4) NOT NULL DEFAULT 0,
  isair          INT NOT NULL DEFAULT 0,
  evrate         DECIMAL(18,6) NOT NULL DEFAULT 0,
  invno          INT NOT NULL DEFAULT 0,
  invType        INT NOT NULL DEFAULT 0,
  invstatus      INT NOT NULL DEFAULT 0,
  js             INT NOT NULL DEFAULT 0,
  opid           VARCHAR(50) NULL,
  officeid       INT NULL,
  seqsn          BIGINT NOT NULL DEFAULT 0,
  exchangetkt    VARCHAR(20) NULL,
  paytype        INT NOT NULL DEFAULT 0,
  PRIMARY KEY (sn),
  -- The duplicate test of the registration and the look-ups by ticket.
  KEY ix_foreigntrans_doc (docno, status, carrier, srvscode),
  KEY ix_foreigntrans_carrier (carrier),
  KEY ix_foreigntrans_tr (tr),
  KEY ix_foreigntrans_client (clientglaccno, xdate),
  KEY ix_foreigntrans_vendor (vendglaccno, xdate),
  KEY ix_foreigntrans_xdate (xdate),
  KEY ix_foreigntrans_seqsn (seqsn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The tax breakdown of a service, as entered (no change of sign on refunds).
CREATE TABLE IF NOT EXISTS foretax (
  sn        INT NOT NULL AUTO_INCREMENT,
  usn       INT NOT NULL DEFAULT 0,
  airlineid VARCHAR(20) NULL,
  docno     VARCHAR(20) NULL,
  Status    VARCHAR(2) NULL,
  wv        DECIMAL(18,4) NOT NULL DEFAULT 0,
  yr        DECIMAL(18,4) NOT NULL DEFAULT 0,
  yq        DECIMAL(18,4) NOT NULL DEFAULT 0,
  xt        DECIMAL(18,4) NOT NULL DEFAULT 0,
  libya     DECIMAL(18,4) NOT NULL DEFAULT 0,
  cp        DECIMAL(18,4) NOT NULL DEFAULT 0,
  penalty   DECIMAL(18,4) NOT NULL DEFAULT 0,
  fare      DECIMAL(18,4) NOT NULL DEFAULT 0,
  seqsn     BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (sn),
  KEY ix_foretax_doc (docno, Status, airlineid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Route and ticket details of a service. tktype: 0 international, 1
-- domestic; papertkt: 0 electronic, 1 paper.
CREATE TABLE IF NOT EXISTS foredetails (
  sn        INT NOT NULL AUTO_INCREMENT,
  usn       INT NOT NULL DEFAULT 0,
  airlineid VARCHAR(20) NULL,
  docno     VARCHAR(20) NULL,
  Status    VARCHAR(2) NULL,
  r1        VARCHAR(3) NULL,
  r2        VARCHAR(3) NULL,
  r3        VARCHAR(3) NULL,
  r4        VARCHAR(3) NULL,
  r5        VARCHAR(3) NULL,
  r6        VARCHAR(3) NULL,
  r7        VARCHAR(3) NULL,
  r8        VARCHAR(3) NULL,
  r9        VARCHAR(3) NULL,
  r10       VARCHAR(3) NULL,
  r11       VARCHAR(3) NULL,
  r12       VARCHAR(3) NULL,
  tktype    INT NOT NULL DEFAULT 0,
  tktclass  VARCHAR(5) NULL,
  flightno  VARCHAR(10) NULL,
  papertkt  INT NOT NULL DEFAULT 0,
  seqsn     BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (sn),
  KEY ix_foredetails_doc (docno, Status, airlineid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The vendor's own percentage on one airline's tickets, proposed as the
-- discount from the vendor when a service of that vendor and carrier is
-- priced.
CREATE TABLE IF NOT EXISTS extspcomm (
  sn         INT NOT NULL AUTO_INCREMENT,
  vendorid   VARCHAR(20) NOT NULL,
  airlineid  VARCHAR(20) NOT NULL,
  VendorComm DECIMAL(9,3) NOT NULL DEFAULT 0,
  PRIMARY KEY (sn),
  UNIQUE KEY ux_extspcomm_pair (vendorid, airlineid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The cashier-file item of a service. `total`, `grandtot` and `dueamount`
-- are what the item is worth (a refund item negative); `xcurr`, `xrate` and
-- `amount` the same in the sale currency.
ALTER TABLE cashier
  ADD COLUMN IF NOT EXISTS xdate         DATE NULL,
  ADD COLUMN IF NOT EXISTS xtime         TIME NULL,
  ADD COLUMN IF NOT EXISTS custid        BIGINT NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS servcode      INT NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS airlineid     INT NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS docno         VARCHAR(20) NULL,
  ADD COLUMN IF NOT EXISTS paxname       VARCHAR(75) NULL,
  ADD COLUMN IF NOT EXISTS description   VARCHAR(200) NULL,
  ADD COLUMN IF NOT EXISTS remarks       VARCHAR(200) NULL,
  ADD COLUMN IF NOT EXISTS total         DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS grandtot      DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS officecomm    DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS paidcomm      DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS opid          VARCHAR(50) NULL,
  ADD COLUMN IF NOT EXISTS Gencompid     INT NULL,
  ADD COLUMN IF NOT EXISTS genofficeid   INT NULL,
  ADD COLUMN IF NOT EXISTS genaccno      VARCHAR(20) NULL,
  ADD COLUMN IF NOT EXISTS status        INT NOT NULL DEFAULT 1,
  ADD COLUMN IF NOT EXISTS agentname     VARCHAR(100) NULL,
  ADD COLUMN IF NOT EXISTS extstatus     VARCHAR(10) NOT NULL DEFAULT '0',
  ADD COLUMN IF NOT EXISTS invstatus     TINYINT(1) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS tr            INT NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS docstatus     VARCHAR(2) NULL,
  ADD COLUMN IF NOT EXISTS xcurr         VARCHAR(10) NULL,
  ADD COLUMN IF NOT EXISTS xrate         DECIMAL(18,6) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS amount        DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS usn           INT NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS seqsn         BIGINT NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS vendorglaccno VARCHAR(20) NULL,
  ADD COLUMN IF NOT EXISTS invno         INT NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS paidout       DECIMAL(18,4) NOT NULL DEFAULT 0;
CREATE INDEX IF NOT EXISTS ix_cashier_usn ON cashier (usn);
CREATE INDEX IF NOT EXISTS ix_cashier_doc ON cashier (docno, docstatus, airlineid);
CREATE INDEX IF NOT EXISTS ix_cashier_customer ON cashier (genaccno, invstatus);
CREATE INDEX IF NOT EXISTS ix_cashier_custid ON cashier (custid, xdate);

-- The customer ledger as the services and the settlements use it: the
-- movement in the row's own currency, the service and operation it came
-- from, the refund approval and the settlement marks.
ALTER TABLE agentmove
  ADD COLUMN IF NOT EXISTS xBalance   DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS adj        INT NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS xdebit     DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS xcredit    DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS usn        INT NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS seqsn      BIGINT NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS oldagentid VARCHAR(20) NULL,
  ADD COLUMN IF NOT EXISTS rfstatus   INT NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS extracomm  DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS applyx     TINYINT(1) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS compromise VARCHAR(20) NULL,
  ADD COLUMN IF NOT EXISTS chqflg     TINYINT(1) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS requested  INT NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS flg        INT NOT NULL DEFAULT 0;
-- A database of an earlier version may hold the refund mark nullable, with
-- rows that have none: such a row is no refund awaiting approval.
UPDATE agentmove SET rfstatus = 0 WHERE rfstatus IS NULL;
ALTER TABLE agentmove MODIFY COLUMN rfstatus INT NOT NULL DEFAULT 0;
CREATE INDEX IF NOT EXISTS ix_agentmove_balance ON agentmove (GenAccno, xcurr);
CREATE INDEX IF NOT EXISTS ix_agentmove_ticket ON agentmove (Docno, Status, airlineid);

-- The vendor ledger as the services and the settlements use it.
ALTER TABLE vendorstatment
  ADD COLUMN IF NOT EXISTS xbalance  DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS xdebit    DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS xcredit   DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS usn       INT NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS seqsn     BIGINT NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS airlineid VARCHAR(20) NULL,
  ADD COLUMN IF NOT EXISTS applied   TINYINT(1) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS chqflg    TINYINT(1) NOT NULL DEFAULT 0;
