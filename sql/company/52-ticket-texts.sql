-- Ticket issue requests: the tickets one customer asks one vendor to issue.
-- Every statement may run again on an existing database.

-- One row per requested ticket; the rows of one request share `tr`, the
-- request number claimed in `extrsn`.
CREATE TABLE IF NOT EXISTS tktrequest (
  sn        INT NOT NULL AUTO_INCREMENT,
  Service   VARCHAR(20) NULL,
  xdate     DATE NULL,
  vendorid  BIGINT NULL,
  carrierid INT NULL,
  pnr       VARCHAR(6) NULL,
  agencyid  BIGINT NULL,
  paxname   VARCHAR(45) NULL,
  usersign  VARCHAR(10) NULL,
  tr        INT NULL,
  R1        VARCHAR(3) NULL,
  R2        VARCHAR(3) NULL,
  R3        VARCHAR(3) NULL,
  R4        VARCHAR(3) NULL,
  R5        VARCHAR(3) NULL,
  R6        VARCHAR(3) NULL,
  R7        VARCHAR(3) NULL,
  R8        VARCHAR(3) NULL,
  R9        VARCHAR(3) NULL,
  R10       VARCHAR(3) NULL,
  PRIMARY KEY (sn),
  KEY ix_tktrequest_tr (tr)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The lines of the request a workstation is preparing: the template of its
-- scratch table ("temptktrequest" + the workstation suffix), made LIKE it
-- when first needed. The lines stay there until the request is saved or
-- cleared, also when the form is closed.
CREATE TABLE IF NOT EXISTS temptktrequest LIKE tktrequest;
ALTER TABLE temptktrequest
  DROP COLUMN IF EXISTS tr,
  ADD COLUMN IF NOT EXISTS route VARCHAR(30) NULL;

-- The ticket history of tickets sold before the program kept its services
-- comes from outside the program, which only reads it; its rows name the
-- vendor's account too.
ALTER TABLE tkthistory ADD COLUMN IF NOT EXISTS vendorgl VARCHAR(20) NULL;
