-- Claims sent to customers: claims of services (lines of the customer
-- ledger) and claims of invoices, their number tables and the lines each
-- workstation is preparing. Every statement may run again on an existing
-- database.

-- A claim of services: one row per ledger line put on the claim. `movesn`
-- is the key of that ledger line (agentmove.sn), by which its claimed flag
-- is set; rows of claims saved before it carry 0.
CREATE TABLE IF NOT EXISTS finalrequest (
  sn          INT NOT NULL AUTO_INCREMENT,
  requestno   INT NOT NULL,
  requestdate DATE NULL,
  agentid     BIGINT NULL,
  airlineid   VARCHAR(20) NULL,
  tktno       VARCHAR(50) NULL,
  issuedate   DATE NULL,
  paxname     VARCHAR(150) NULL,
  routex      VARCHAR(100) NULL,
  grandtot    DECIMAL(18,4) NOT NULL DEFAULT 0,
  xname       VARCHAR(150) NULL,
  status      VARCHAR(10) NULL,
  remarks     VARCHAR(75) NULL,
  srvcode     INT NULL,
  movesn      BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (sn),
  KEY ix_finalrequest_no (requestno),
  KEY ix_finalrequest_agent (agentid, requestdate)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
ALTER TABLE finalrequest ADD COLUMN IF NOT EXISTS movesn BIGINT NOT NULL DEFAULT 0;
-- The claim line of a ledger row, by its key (a line of an older claim, by
-- its document with `movesn` 0): every path that takes a row away, changes
-- its amount or claims it again looks for its line, and a refusal reads the
-- line under lock to name its claim.
CREATE INDEX IF NOT EXISTS ix_finalrequest_move ON finalrequest (movesn, tktno);
-- A claim's lines by its number: its modification locks them along it
-- (claims::deleteClaimLines); a database made before the table had it
-- gains it here.
CREATE INDEX IF NOT EXISTS ix_finalrequest_no ON finalrequest (requestno);

-- The numbers of the claims of services; the key refuses a number twice.
CREATE TABLE IF NOT EXISTS requestsn (
  Invoce_No INT NOT NULL,
  PRIMARY KEY (Invoce_No)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The template of the workstation's claim being prepared ("temprequest" +
-- the workstation's suffix): one row per ledger line, with that line's key
-- in `sn`. The rows stay when the form is closed.
CREATE TABLE IF NOT EXISTS temprequest (
  id        INT NOT NULL AUTO_INCREMENT,
  sn        BIGINT NOT NULL DEFAULT 0,
  tktno     VARCHAR(50) NULL,
  issuedate DATE NULL,
  paxname   VARCHAR(150) NULL,
  routex    VARCHAR(100) NULL,
  grandtot  DECIMAL(18,4) NOT NULL DEFAULT 0,
  status    VARCHAR(10) NULL,
  remarks   VARCHAR(75) NULL,
  srvcode   INT NULL,
  airlineid VARCHAR(20) NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- A claim of invoices: one row per invoice on the claim.
CREATE TABLE IF NOT EXISTS invrequests (
  sn          INT NOT NULL AUTO_INCREMENT,
  requestno   INT NOT NULL,
  requestdate DATE NULL,
  agentid     BIGINT NULL,
  invoiceno   INT NULL,
  amount      DECIMAL(18,4) NOT NULL DEFAULT 0,
  remarks     VARCHAR(255) NULL,
  invxdate    DATE NULL,
  srvsmony    DECIMAL(18,4) NOT NULL DEFAULT 0,
  total       DECIMAL(18,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (sn),
  KEY ix_invrequests_no (requestno),
  KEY ix_invrequests_date (requestdate, agentid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
-- The claim of an invoice, looked for by the same paths for an invoice.
CREATE INDEX IF NOT EXISTS ix_invrequests_invoice ON invrequests (invoiceno, agentid);
CREATE INDEX IF NOT EXISTS ix_invrequests_no ON invrequests (requestno);

-- The numbers of the claims of invoices, also those skipped by hand.
CREATE TABLE IF NOT EXISTS invrequestsn (
  Invoce_No INT NOT NULL,
  PRIMARY KEY (Invoce_No)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The template of the workstation's claim of invoices being prepared
-- ("tempinvrequest" + suffix); `invsn` is the invoice's key.
CREATE TABLE IF NOT EXISTS tempinvrequest (
  id          INT NOT NULL AUTO_INCREMENT,
  invsn       BIGINT NOT NULL DEFAULT 0,
  invno       INT NULL,
  xdate       DATE NULL,
  custid      BIGINT NULL,
  amount      DECIMAL(18,4) NOT NULL DEFAULT 0,
  description VARCHAR(255) NULL,
  usersign    VARCHAR(50) NULL,
  srvsmony    DECIMAL(18,4) NOT NULL DEFAULT 0,
  total       DECIMAL(18,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The claimed lines of a customer are looked up by the claim forms and the
-- balance repairs read a party's lines in date order, by the statements'
-- indexes (agentid or vendorid, currency, date, key).
