-- Proforma invoices: a priced statement of services for one customer,
-- posted nowhere. Numbered from `proformainvno`. Every statement may run
-- again on an existing database.
CREATE TABLE IF NOT EXISTS profinvoices (
  sn          INT NOT NULL AUTO_INCREMENT,
  invno       INT NULL,
  XDate       DATE NULL,
  custid      INT NULL,
  custname    VARCHAR(150) NULL,
  Docno       VARCHAR(50) NULL,
  amount      DECIMAL(18,4) NOT NULL DEFAULT 0,
  total       DECIMAL(18,4) NOT NULL DEFAULT 0,
  sprcn       DECIMAL(18,4) NOT NULL DEFAULT 0,
  DiscPrcn    DECIMAL(18,4) NOT NULL DEFAULT 0,
  OpID        VARCHAR(50) NULL,
  GenCompID   INT NULL,
  Description VARCHAR(255) NULL,
  company     VARCHAR(150) NULL,
  remarks     VARCHAR(255) NULL,
  subinvno    INT NOT NULL DEFAULT 0,
  PRIMARY KEY (sn),
  KEY ix_profinvoices_invno (invno)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS profinvdetails (
  sn          INT NOT NULL AUTO_INCREMENT,
  invno       INT NULL,
  xdate       DATE NULL,
  srvcode     INT NULL,
  custid      INT NULL,
  custname    VARCHAR(150) NULL,
  docno       VARCHAR(50) NULL,
  amount      DECIMAL(18,4) NOT NULL DEFAULT 0,
  srvsmony    DECIMAL(18,4) NOT NULL DEFAULT 0,
  opid        VARCHAR(50) NULL,
  paxname     VARCHAR(150) NULL,
  description VARCHAR(255) NULL,
  airlineid   VARCHAR(20) NULL,
  remarks     VARCHAR(255) NULL,
  PRIMARY KEY (sn),
  KEY ix_profinvdetails_invno (invno)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
