-- Tables of a company database. Every statement may run again on an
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

-- Counter rows behind the stored procedures: one row per sequence, advanced
-- under its row lock, so concurrent callers never get the same number.
CREATE TABLE IF NOT EXISTS genusn (
  id  INT NOT NULL,
  usn BIGINT NOT NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB;

CREATE TABLE IF NOT EXISTS invnoseq (
  id      INT NOT NULL AUTO_INCREMENT,
  InvType VARCHAR(10) NOT NULL,
  InvYr   INT NOT NULL,
  InvNo   INT NOT NULL,
  PRIMARY KEY (id),
  UNIQUE KEY ux_invnoseq (InvType, InvYr)
) ENGINE=InnoDB;
