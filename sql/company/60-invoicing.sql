-- Tables of invoicing and the cashier file. Every statement may run again on
-- an existing database.

-- Invoices. `subinvno` numbers each customer's invoices separately.
CREATE TABLE IF NOT EXISTS invoices (
  sn       INT NOT NULL AUTO_INCREMENT,
  invno    INT NULL,
  custid   INT NULL,
  subinvno INT NULL,
  PRIMARY KEY (sn),
  KEY ix_invoices_invno (invno),
  KEY ix_invoices_cust (custid, subinvno)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Invoice lines.
CREATE TABLE IF NOT EXISTS invdetails (
  sn          INT NOT NULL AUTO_INCREMENT,
  xdate       DATE NULL,
  srvcode     INT NULL,
  invno       INT NULL,
  custid      INT NULL,
  custname    VARCHAR(150) NULL,
  docno       VARCHAR(50) NULL,
  amount      DECIMAL(18,4) NULL,
  opid        VARCHAR(50) NULL,
  gencompid   INT NULL,
  description VARCHAR(255) NULL,
  paxname     VARCHAR(150) NULL,
  remarks     VARCHAR(255) NULL,
  airlineid   VARCHAR(20) NULL,
  tr          VARCHAR(20) NULL,
  usn         BIGINT NULL,
  seqsn       BIGINT NULL,
  PRIMARY KEY (sn),
  KEY ix_invdetails_invno (invno),
  KEY ix_invdetails_seqsn (seqsn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Templates of the workstations' proforma scratch tables: a workstation's
-- own table (base name + workstation suffix) is made LIKE these when first
-- needed. `sn` is the caller's line number, `id` only keys the row.
CREATE TABLE IF NOT EXISTS temproforma (
  id          INT NOT NULL AUTO_INCREMENT,
  xdate       DATE NULL,
  sn          INT NULL,
  srvcode     INT NULL,
  invno       INT NULL,
  custid      INT NULL,
  custname    VARCHAR(150) NULL,
  docno       VARCHAR(50) NULL,
  amount      DECIMAL(18,4) NULL,
  opid        VARCHAR(50) NULL,
  gencompid   INT NULL,
  description VARCHAR(255) NULL,
  paxname     VARCHAR(150) NULL,
  tktno       VARCHAR(50) NULL,
  remarks     VARCHAR(255) NULL,
  airlineid   VARCHAR(20) NULL,
  tr          VARCHAR(20) NULL,
  status      VARCHAR(20) NULL,
  xcurr       VARCHAR(10) NULL,
  xrate       DECIMAL(18,6) NULL,
  xmoney      DECIMAL(18,4) NULL,
  officeid    INT NULL,
  usn         BIGINT NULL,
  seqsn       BIGINT NULL,
  PRIMARY KEY (id),
  KEY ix_temproforma_sn (sn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS tempurchproforma (
  id          INT NOT NULL AUTO_INCREMENT,
  xdate       DATE NULL,
  srvcode     INT NULL,
  invno       INT NULL,
  custid      INT NULL,
  custname    VARCHAR(150) NULL,
  docno       VARCHAR(50) NULL,
  amount      DECIMAL(18,4) NULL,
  opid        VARCHAR(50) NULL,
  gencompid   INT NULL,
  description VARCHAR(255) NULL,
  paxname     VARCHAR(150) NULL,
  tktno       VARCHAR(50) NULL,
  extstatus   INT NULL,
  xcurr       VARCHAR(10) NULL,
  xrate       DECIMAL(18,6) NULL,
  xmoney      DECIMAL(18,4) NULL,
  sn          INT NULL,
  airlineid   VARCHAR(20) NULL,
  usn         VARCHAR(20) NULL,
  PRIMARY KEY (id),
  KEY ix_tempurchproforma_sn (sn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- ---------------------------------------------------------------- invoices
-- The header columns of every invoice writer. A database made before them
-- gets them here; `paid` (true only for a cash sales invoice) is never null,
-- since the invoice builder leaves it to its default, unpaid.
ALTER TABLE invoices
  ADD COLUMN IF NOT EXISTS XDate       DATE NULL,
  ADD COLUMN IF NOT EXISTS custname    VARCHAR(150) NULL,
  ADD COLUMN IF NOT EXISTS Docno       VARCHAR(50) NULL,
  ADD COLUMN IF NOT EXISTS amount      DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS total       DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS sprcn       DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS company     VARCHAR(150) NULL,
  ADD COLUMN IF NOT EXISTS remarks     VARCHAR(255) NULL,
  ADD COLUMN IF NOT EXISTS Description VARCHAR(255) NULL,
  ADD COLUMN IF NOT EXISTS OpID        VARCHAR(50) NULL,
  ADD COLUMN IF NOT EXISTS GenCompID   INT NULL,
  ADD COLUMN IF NOT EXISTS xcurr       VARCHAR(10) NULL,
  ADD COLUMN IF NOT EXISTS xrate       DECIMAL(18,6) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS invsign     VARCHAR(1) NULL,
  ADD COLUMN IF NOT EXISTS paid        TINYINT(1) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS paidamount  DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS dueamount   DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS receiptno   VARCHAR(50) NULL,
  ADD COLUMN IF NOT EXISTS srvcode     INT NULL,
  ADD COLUMN IF NOT EXISTS Commission  DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS TaxPrcn     DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS TaxAmount   DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS StampPrcn   DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS StampAmount DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS GrandTotal  DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS requested   INT NOT NULL DEFAULT 0;
-- A `paid` that an older script left nullable: unpaid, and never null again.
UPDATE invoices SET paid = 0 WHERE paid IS NULL;
ALTER TABLE invoices MODIFY COLUMN paid TINYINT(1) NOT NULL DEFAULT 0;
-- The invoice's operation serial, the one its row by invoices carries: a
-- modification or void finds that row by it and the customer, since a paid
-- refund's rows by invoices carry purchase numbers of the same form. 0 on a
-- header written before it (97-invoice-ledger.sql gives it where it can).
ALTER TABLE invoices ADD COLUMN IF NOT EXISTS seqsn BIGINT NOT NULL DEFAULT 0;
-- A header left without a serial whose own row by invoices cannot be told
-- from another document's under its number: the key of the row a manager
-- named its own (0: none named).
ALTER TABLE invoices ADD COLUMN IF NOT EXISTS ownmovesn INT NOT NULL DEFAULT 0;
CREATE INDEX IF NOT EXISTS ix_invoices_xdate ON invoices (XDate);
CREATE INDEX IF NOT EXISTS ix_invoices_docno ON invoices (Docno);

-- Invoice lines: the service fee of a typed line (`srvsmony`), the void mark
-- (`Status` false), the quantity-price columns and the hotel columns.
ALTER TABLE invdetails
  ADD COLUMN IF NOT EXISTS srvsmony    DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS status      TINYINT(1) NOT NULL DEFAULT 1,
  ADD COLUMN IF NOT EXISTS qty         INT NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS price       DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS takleefno   VARCHAR(50) NULL,
  ADD COLUMN IF NOT EXISTS takleefdate DATE NULL,
  ADD COLUMN IF NOT EXISTS Empid       VARCHAR(50) NULL,
  ADD COLUMN IF NOT EXISTS xcurr       VARCHAR(10) NULL,
  ADD COLUMN IF NOT EXISTS xrate       DECIMAL(18,6) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS invsign     VARCHAR(1) NULL,
  ADD COLUMN IF NOT EXISTS Sprcn       DECIMAL(18,4) NOT NULL DEFAULT 0;
CREATE INDEX IF NOT EXISTS ix_invdetails_doc ON invdetails (docno, airlineid);

-- The customer's ledger by invoices. optype: 1 invoice postings (invoices,
-- returns invoices, settlement differences), 2 vouchers and debit notes, 14
-- credit notes. `seqsn` is the operation that wrote the row: an invoice, its
-- cash payment and a returns invoice may share a document number, so
-- modifications and voids find their own rows by it.
CREATE TABLE IF NOT EXISTS invmovement (
  sn          INT NOT NULL AUTO_INCREMENT,
  agencyid    VARCHAR(20) NULL,
  GenAccno    VARCHAR(20) NULL,
  XDate       DATE NULL,
  Docno       VARCHAR(50) NULL,
  Debit       DECIMAL(18,4) NOT NULL DEFAULT 0,
  Credit      DECIMAL(18,4) NOT NULL DEFAULT 0,
  Balance     DECIMAL(18,4) NOT NULL DEFAULT 0,
  Remarks     VARCHAR(255) NULL,
  paxname     VARCHAR(150) NULL,
  description VARCHAR(255) NULL,
  OpID        VARCHAR(50) NULL,
  GenCompID   INT NULL,
  Status      INT NOT NULL DEFAULT 1,
  optype      INT NOT NULL DEFAULT 0,
  xcurr       VARCHAR(10) NULL,
  xrate       DECIMAL(18,6) NOT NULL DEFAULT 0,
  amount      DECIMAL(18,4) NOT NULL DEFAULT 0,
  seqsn       BIGINT NOT NULL DEFAULT 0,
  applyx      TINYINT(1) NOT NULL DEFAULT 0,
  compromise  INT NOT NULL DEFAULT 0,
  xstatus     VARCHAR(10) NULL,
  officeid    INT NULL,
  PRIMARY KEY (sn),
  KEY ix_invmovement_agency (agencyid, applyx),
  KEY ix_invmovement_docno (Docno),
  KEY ix_invmovement_seqsn (seqsn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The cashier file's invoicing columns; the rest of the row belongs to the
-- services' script, which adds `invstatus` and `invno`.
ALTER TABLE cashier
  ADD COLUMN IF NOT EXISTS invstatus TINYINT(1) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS invno     INT NOT NULL DEFAULT 0;
CREATE INDEX IF NOT EXISTS ix_cashier_invno ON cashier (invno);
CREATE INDEX IF NOT EXISTS ix_cashier_mark ON cashier (docno, airlineid, status);

-- Template of the workstations' invoice scratch tables: a workstation's own
-- table ("tempinv" + its suffix) is made LIKE it when first needed. The
-- picker leaves `srvsmony` unset and every sum adds it, so it defaults to 0.
CREATE TABLE IF NOT EXISTS tempinv (
  id          INT NOT NULL AUTO_INCREMENT,
  invno       INT NOT NULL DEFAULT 0,
  xdate       DATE NULL,
  srvcode     INT NULL,
  custid      INT NULL,
  custname    VARCHAR(150) NULL,
  docno       VARCHAR(50) NULL,
  amount      DECIMAL(18,4) NOT NULL DEFAULT 0,
  srvsmony    DECIMAL(18,4) NOT NULL DEFAULT 0,
  opid        VARCHAR(50) NULL,
  gencompid   INT NULL,
  paxname     VARCHAR(150) NULL,
  description VARCHAR(255) NULL,
  airlineid   VARCHAR(20) NULL,
  remarks     VARCHAR(255) NULL,
  tr          VARCHAR(20) NULL,
  usn         BIGINT NULL,
  status      VARCHAR(20) NULL,
  total       DECIMAL(18,4) NOT NULL DEFAULT 0,
  qty         INT NOT NULL DEFAULT 0,
  price       DECIMAL(18,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY ix_tempinv_doc (srvcode, docno, airlineid, status)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
ALTER TABLE tempinv
  ADD COLUMN IF NOT EXISTS srvsmony DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS qty      INT NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS price    DECIMAL(18,4) NOT NULL DEFAULT 0;
