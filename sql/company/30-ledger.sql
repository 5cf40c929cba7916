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
  madeen      DECIMAL(18,4) NOT NULL DEFAULT 0,
  daeen       DECIMAL(18,4) NOT NULL DEFAULT 0,
  description VARCHAR(255) NULL,
  moredesc    VARCHAR(200) NULL,
  docno       VARCHAR(50) NULL,
  costcenter  INT NULL,
  srvcode     INT NULL,
  xcurr       VARCHAR(10) NULL,
  xrate       DECIMAL(18,6) NULL,
  amount      DECIMAL(18,4) NULL,
  xmadeen     DECIMAL(18,4) NULL,
  xdaeen      DECIMAL(18,4) NULL,
  glxcurr     VARCHAR(10) NULL,
  chqflg      TINYINT NOT NULL DEFAULT 0,
  seqsn       BIGINT NULL,
  reconcil    TINYINT(1) NOT NULL DEFAULT 0,
  tag1x       TINYINT NOT NULL DEFAULT 0,
  PRIMARY KEY (sn),
  KEY ix_details_entry (Mon, Yr, EntityNo),
  KEY ix_details_accno (AccNo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The account ledgers read the lines of one account in one currency by date
-- and entry; InnoDB ends every index with the row key, which completes that
-- order (named here, so that the columns after it do not break it). The
-- index also holds every other column the ledgers and their
-- balances listing show, so a ledger is read from the index alone in one
-- pass over the account's own entries: its time follows the account's lines,
-- not the journal's size, also when the journal no longer fits the server's
-- memory (the lines of one account lie scattered over the whole table).
-- Created apart from the table so that existing databases get it too; it
-- takes the place of the narrower index of earlier versions.
CREATE INDEX IF NOT EXISTS ix_details_ledger_all ON details
  (AccNo, xcurr, xdate, EntityNo, sn, Mon, Yr, srvcode, costcenter, madeen, daeen, xmadeen, xdaeen, xrate, amount,
   reconcil, tag1x, docno, moredesc, description);
DROP INDEX IF EXISTS ix_details_ledger ON details;

-- Templates of a workstation's journal-entry scratch tables. Each workstation
-- builds its entry in "tempdetails" + its suffix and loads an entry for
-- modification into "tempmodidetails" + its suffix; the program makes those
-- from these templates (CREATE TABLE IF NOT EXISTS ... LIKE ...) when it
-- first needs them. The amounts and rates have the types of `details`.
CREATE TABLE IF NOT EXISTS tempdetails (
  sn          INT NOT NULL AUTO_INCREMENT,
  EntityNo    INT NULL,
  Mon         CHAR(2) NULL,
  Yr          CHAR(4) NULL,
  xdate       DATE NULL,
  AccNo       VARCHAR(20) NULL,
  daeen       DECIMAL(18,4) NOT NULL DEFAULT 0,
  madeen      DECIMAL(18,4) NOT NULL DEFAULT 0,
  description VARCHAR(255) NULL,
  moredesc    VARCHAR(200) NULL,
  docno       VARCHAR(50) NULL,
  costcenter  INT NULL,
  xcurr       VARCHAR(10) NULL,
  xrate       DECIMAL(18,6) NULL,
  amount      DECIMAL(18,4) NULL,
  xmadeen     DECIMAL(18,4) NULL,
  xdaeen      DECIMAL(18,4) NULL,
  PRIMARY KEY (sn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The entry being modified keeps, beside the columns the form shows, every
-- column of its journal lines that the form does not show (the line's own
-- key `detailsn` included), so that saving the modification writes them
-- back unchanged. Lines added during the modification leave them NULL or 0.
CREATE TABLE IF NOT EXISTS tempmodidetails (
  sn          INT NOT NULL AUTO_INCREMENT,
  EntityNo    INT NULL,
  Mon         CHAR(2) NULL,
  Yr          CHAR(4) NULL,
  xdate       DATE NULL,
  AccNo       VARCHAR(20) NULL,
  daeen       DECIMAL(18,4) NOT NULL DEFAULT 0,
  madeen      DECIMAL(18,4) NOT NULL DEFAULT 0,
  description VARCHAR(255) NULL,
  moredesc    VARCHAR(200) NULL,
  docno       VARCHAR(50) NULL,
  costcenter  INT NULL,
  xcurr       VARCHAR(10) NULL,
  xrate       DECIMAL(18,6) NULL,
  amount      DECIMAL(18,4) NULL,
  xmadeen     DECIMAL(18,4) NULL,
  xdaeen      DECIMAL(18,4) NULL,
  Glxcurr     VARCHAR(10) NULL,
  detailsn    INT NULL,
  srvcode     INT NULL,
  chqflg      TINYINT NOT NULL DEFAULT 0,
  seqsn       BIGINT NULL,
  reconcil    TINYINT(1) NOT NULL DEFAULT 0,
  tag1x       TINYINT NOT NULL DEFAULT 0,
  PRIMARY KEY (sn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
