-- The chart of accounts. Every statement may run again on an
-- existing database.

CREATE TABLE IF NOT EXISTS acclist (
  ano        VARCHAR(20) NOT NULL,
  aname      VARCHAR(150) NULL,
  acclevel   INT NULL,
  acctype    INT NULL,
  xcurr      VARCHAR(10) NULL,
  accgroup   VARCHAR(20) NULL,
  accName_En VARCHAR(150) NULL,
  accShortn  VARCHAR(60) NULL,
  GenCompID  INT NULL,
  PRIMARY KEY (ano),
  KEY ix_acclist_level (acclevel)
) ENGINE=InnoDB;

-- Journal lines of every posting of the system. An entry is the set of lines
-- with one EntityNo, Mon and Yr; entry numbers count from 1 within each
-- month and year.
CREATE TABLE IF NOT EXISTS details (
  sn          INT NOT NULL AUTO_INCREMENT,
  EntityNo    INT NOT NULL,
  Mon         CHAR(2) NOT NULL,
  Yr          CHAR(4) NOT NULL,
  xdate       DATE NULL,
  AccNo       VARCHAR(20) NULL,
  madeen      DECIMAL(18,3) NOT NULL DEFAULT 0,
  daeen       DECIMAL(18,3) NOT NULL DEFAULT 0,
  description VARCHAR(255) NULL,
  moredesc    VARCHAR(150) NULL,
  docno       VARCHAR(50) NULL,
  costcenter  INT NULL,
  srvcode     INT NULL,
  xcurr       VARCHAR(10) NULL,
  xrate       DECIMAL(18,6) NULL,
  amount      DECIMAL(18,3) NULL,
  xmadeen     DECIMAL(18,3) NULL,
  xdaeen      DECIMAL(18,3) NULL,
  glxcurr     VARCHAR(10) NULL,
  chqflg      TINYINT NOT NULL DEFAULT 0,
  seqsn       BIGINT NULL,
  reconcil    TINYINT(1) NOT NULL DEFAULT 0,
  tag1x       TINYINT NOT NULL DEFAULT 0,
  PRIMARY KEY (sn),
  KEY ix_details_entry (Mon, Yr, EntityNo),
  KEY ix_details_accno (AccNo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
