-- Tags, payment methods, sales-policy names, cost centres, sub-agents and the
-- agency's bank accounts. Every statement may run again on an existing
-- database.

-- Tags that mark ledger lines: three categories, numbers within each.
-- `tagcolor` holds red, green and blue in its low three bytes.
CREATE TABLE IF NOT EXISTS tagsetting (
  tagno    INT NOT NULL,
  tagid    INT NOT NULL,
  tagname  VARCHAR(45) NULL,
  tagcolor INT NULL,
  PRIMARY KEY (tagno, tagid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Ways a receipt or payment is made; the vouchers keep the code in `PType`
-- (0 cash and 1 cheque by convention).
CREATE TABLE IF NOT EXISTS paymethods (
  PType    INT NOT NULL,
  Pname    VARCHAR(45) NULL,
  Pname_En VARCHAR(45) NULL,
  PRIMARY KEY (PType)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Sales-policy names; the lists show the active ones (`Status` 1).
CREATE TABLE IF NOT EXISTS salespolicy (
  ID        INT NOT NULL AUTO_INCREMENT,
  sn        INT NOT NULL,
  name      VARCHAR(45) NULL,
  startDate DATE NULL,
  EndDate   DATE NULL,
  Status    INT NOT NULL DEFAULT 1,
  PRIMARY KEY (ID),
  UNIQUE KEY ux_salespolicy_sn (sn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Cost centres (branches); journal lines carry the number.
CREATE TABLE IF NOT EXISTS costcenter (
  ccid   INT NOT NULL,
  ccname VARCHAR(100) NULL,
  PRIMARY KEY (ccid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Sub-agents with their own sign-in data. Number and sign each name one
-- sub-agent.
CREATE TABLE IF NOT EXISTS subagent (
  id         INT NOT NULL AUTO_INCREMENT,
  agencyname VARCHAR(50) NULL,
  username   VARCHAR(50) NULL,
  userid     VARCHAR(4) NOT NULL,
  usersign   VARCHAR(2) NOT NULL,
  rizft      VARCHAR(15) NULL,
  agentpath  VARCHAR(150) NULL,
  status     INT NULL,
  PRIMARY KEY (id),
  UNIQUE KEY ux_subagent_userid (userid),
  UNIQUE KEY ux_subagent_usersign (usersign)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The agency's bank accounts printed on invoices, found there by `Accname`.
-- Titles may repeat, so the rows are told apart by `id` alone: the editing
-- grid writes a changed cell to the row of that id.
CREATE TABLE IF NOT EXISTS bankdetails (
  id          INT NOT NULL AUTO_INCREMENT,
  Accname     VARCHAR(100) NULL,
  CompanyName VARCHAR(100) NULL,
  Bankname    VARCHAR(100) NULL,
  Accountno   VARCHAR(50) NULL,
  iban        VARCHAR(50) NULL,
  swift       VARCHAR(20) NULL,
  country     VARCHAR(50) NULL,
  Details1    VARCHAR(200) NULL,
  Details2    VARCHAR(200) NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
