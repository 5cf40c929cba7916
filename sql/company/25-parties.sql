-- Customers (agencies) and vendors; each owns one ledger account of the
-- chart. Every statement may run again on an existing database.

-- Customer numbers are text compared as numbers; the customer ledger and the
-- journal lines find a customer by `agencyid` or by its account `GenAccNo`,
-- so both are unique. The columns a spreadsheet import leaves out default to
-- what keeps an imported customer visible to the lists (active, not a
-- special account, no group) and counted by the number proposal.
CREATE TABLE IF NOT EXISTS agencies (
  sn           INT NOT NULL AUTO_INCREMENT,
  agencyid     VARCHAR(10) NOT NULL,
  agency       VARCHAR(50) NULL,
  ename        VARCHAR(50) NULL,
  name         VARCHAR(50) NULL,
  tel1         VARCHAR(20) NULL,
  tel2         VARCHAR(20) NULL,
  fax          VARCHAR(20) NULL,
  email        VARCHAR(50) NULL,
  site         VARCHAR(50) NULL,
  notes        VARCHAR(50) NULL,
  maxdebit     DECIMAL(18,4) NOT NULL DEFAULT 0,
  comp_status  TINYINT(1) NOT NULL DEFAULT 0,
  nocomm       TINYINT(1) NOT NULL DEFAULT 0,
  GenCompID    INT NULL,
  GenAccNo     VARCHAR(10) NULL,
  iatano       VARCHAR(50) NOT NULL DEFAULT '0',
  amadeusid    VARCHAR(9) NOT NULL DEFAULT '0',
  isnotclient  INT NOT NULL DEFAULT 0,
  custype      VARCHAR(10) NULL,
  xcurr        VARCHAR(10) NULL,
  LYDAgencyID  VARCHAR(50) NULL,
  groupid      INT NOT NULL DEFAULT 0,
  PRIMARY KEY (sn),
  UNIQUE KEY ux_agencies_agencyid (agencyid),
  UNIQUE KEY ux_agencies_genaccno (GenAccNo),
  KEY ix_agencies_custype (custype),
  KEY ix_agencies_groupid (groupid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Vendor numbers are whole numbers of up to ten digits; the vendor ledger,
-- the services and the special commissions find a vendor by its account
-- `GLaccno`. Both are unique. An imported vendor is active by default.
CREATE TABLE IF NOT EXISTS vendors (
  sn            INT NOT NULL AUTO_INCREMENT,
  code          BIGINT NOT NULL,
  vendorName    VARCHAR(50) NULL,
  unicode       VARCHAR(3) NULL,
  GLaccno       VARCHAR(10) NULL,
  vendortype    VARCHAR(10) NULL,
  officecomm    DECIMAL(9,3) NOT NULL DEFAULT 0,
  agentcomm     DECIMAL(9,3) NOT NULL DEFAULT 0,
  domcomm       DECIMAL(9,3) NOT NULL DEFAULT 0,
  domagentcomm  DECIMAL(9,3) NOT NULL DEFAULT 0,
  cashprcnt     DECIMAL(9,3) NOT NULL DEFAULT 0,
  casaNo        VARCHAR(8) NULL,
  inactive      TINYINT(1) NOT NULL DEFAULT 0,
  tel1          VARCHAR(20) NULL,
  tel2          VARCHAR(20) NULL,
  fax           VARCHAR(20) NULL,
  website       VARCHAR(50) NULL,
  email         VARCHAR(50) NULL,
  contactperson VARCHAR(50) NULL,
  iatano        VARCHAR(50) NOT NULL DEFAULT '0',
  amadeusid     VARCHAR(9) NOT NULL DEFAULT '0',
  GenCompID     INT NULL,
  PRIMARY KEY (sn),
  UNIQUE KEY ux_vendors_code (code),
  UNIQUE KEY ux_vendors_glaccno (GLaccno),
  KEY ix_vendors_type (vendortype, code)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
