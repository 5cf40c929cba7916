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
