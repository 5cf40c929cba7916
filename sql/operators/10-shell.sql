-- Tables of the operators database ("vtx", or the company database itself
-- when one database per company holds everything). Every statement may run
-- again on an existing database.

CREATE TABLE IF NOT EXISTS geninfo (
  id            INT NOT NULL AUTO_INCREMENT,
  genCompID     INT NULL,
  compname      VARCHAR(150) NULL,
  compename     VARCHAR(150) NULL,
  footer        VARCHAR(250) NULL,
  at1 VARCHAR(100) NULL, at2 VARCHAR(100) NULL, at3 VARCHAR(150) NULL, at4 VARCHAR(150) NULL,
  et1 VARCHAR(100) NULL, et2 VARCHAR(100) NULL, et3 VARCHAR(150) NULL, et4 VARCHAR(150) NULL,
  af1 VARCHAR(60) NULL, af2 VARCHAR(60) NULL, af3 VARCHAR(60) NULL, af4 VARCHAR(60) NULL,
  ef1 VARCHAR(60) NULL, ef2 VARCHAR(60) NULL, ef3 VARCHAR(60) NULL, ef4 VARCHAR(60) NULL,
  iataid        VARCHAR(20) NULL,
  amadeusid     VARCHAR(20) NULL,
  logo          VARCHAR(100) NULL,
  url           VARCHAR(150) NULL,
  airfilepath   VARCHAR(250) NULL,
  airfileformat VARCHAR(50) NULL,
  AirFileSuffix VARCHAR(20) NULL,
  airfilelong   VARCHAR(20) NULL,
  trprint       INT NULL,
  RFAccFT       VARCHAR(20) NULL,
  RFAccGL       VARCHAR(20) NULL,
  RFCasaGL      VARCHAR(20) NULL,
  onhold        TINYINT(1) NULL DEFAULT 0,
  currsymbole   VARCHAR(10) NULL,
  CurrName      VARCHAR(50) NULL,
  currMinor     VARCHAR(50) NULL,
  currdecimal   INT NULL,
  isexzero      INT NULL,
  currData      VARCHAR(50) NULL,
  OldData       VARCHAR(50) NULL,
  isMultiDB     INT NULL,
  AgentPath     VARCHAR(250) NULL,
  emailtkt      VARCHAR(150) NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB;

CREATE TABLE IF NOT EXISTS complogo (
  id       INT NOT NULL AUTO_INCREMENT,
  complogo LONGBLOB NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB;

CREATE TABLE IF NOT EXISTS complogoqr (
  id     INT NOT NULL AUTO_INCREMENT,
  compqr LONGBLOB NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB;
