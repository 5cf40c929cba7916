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
