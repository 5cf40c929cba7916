-- Tables of receipt and payment vouchers. Every statement may run again on
-- an existing database.

-- Receipt vouchers, numbered per branch, currency and cash account
-- (`receiptno`); opening balances (srvcode 22) stand outside that numbering.
CREATE TABLE IF NOT EXISTS receipt (
  sn        INT NOT NULL AUTO_INCREMENT,
  receiptno INT NULL,
  officeid  INT NULL,
  xcurr     VARCHAR(10) NULL,
  fracc     VARCHAR(20) NULL,
  srvcode   INT NULL,
  xstatus   VARCHAR(10) NULL,
  toacc     VARCHAR(20) NULL,
  xdate     DATE NULL,
  xmoney    DECIMAL(18,4) NULL,
  name      VARCHAR(150) NULL,
  docno     VARCHAR(50) NULL,
  bank      VARCHAR(150) NULL,
  chequeno  VARCHAR(50) NULL,
  PType     INT NULL,
  PRIMARY KEY (sn),
  KEY ix_receipt_no (officeid, xcurr, fracc, receiptno),
  KEY ix_receipt_receiptno (receiptno)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Payment vouchers, numbered per branch, currency and cash account (`returnno`).
CREATE TABLE IF NOT EXISTS paidout (
  sn       INT NOT NULL AUTO_INCREMENT,
  returnno INT NULL,
  officeid INT NULL,
  xcurr    VARCHAR(10) NULL,
  fracc    VARCHAR(20) NULL,
  xstatus  VARCHAR(10) NULL,
  xdate    DATE NULL,
  bank     VARCHAR(150) NULL,
  chequeno VARCHAR(50) NULL,
  PRIMARY KEY (sn),
  KEY ix_paidout_no (officeid, xcurr, fracc, returnno),
  KEY ix_paidout_returnno (returnno)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Cancelled vouchers: number, kind, and the workstation's date and time of
-- the cancellation.
CREATE TABLE IF NOT EXISTS Cancel_recet (
  sn      INT NOT NULL AUTO_INCREMENT,
  DOCNO   INT NULL,
  RecType VARCHAR(50) NULL,
  Xdate   DATE NULL,
  XTime   TIME NULL,
  PRIMARY KEY (sn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
