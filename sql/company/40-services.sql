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
  PRIMARY KEY (sn),
  KEY ix_agentmove_docno (Docno),
  KEY ix_agentmove_agentid (agentid),
  KEY ix_agentmove_genaccno (GenAccno)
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
  PRIMARY KEY (sn),
  KEY ix_vendorstatment_docno (Docno),
  KEY ix_vendorstatment_vendorid (vendorid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
