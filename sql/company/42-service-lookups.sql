-- Small lookups of the service forms. Every statement may run again on an
-- existing database; the rows a company starts with are added only when
-- missing, so an agency's own names are kept.

-- Payment types offered on a sold service (status 0: no longer offered).
-- A service stores the payid of its type.
CREATE TABLE IF NOT EXISTS paytypes (
  payid   INT NOT NULL,
  payname VARCHAR(50) NOT NULL,
  status  INT NOT NULL DEFAULT 1,
  PRIMARY KEY (payid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
INSERT IGNORE INTO paytypes (payid, payname, status) VALUES (0, 'نقدا', 1), (1, 'آجل', 1);

-- The kinds of a commission or discount as a service stores them: 0 a fixed
-- amount, 1 a share. The two symbols are fixed (they are what the forms show
-- for the stored kinds), so they are set again on every run.
CREATE TABLE IF NOT EXISTS discountypes (
  id   INT NOT NULL,
  name VARCHAR(5) NOT NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
INSERT INTO discountypes (id, name) VALUES (0, '='), (1, '%') ON DUPLICATE KEY UPDATE name = VALUES(name);

-- Ticket media (foredetails.papertkt).
CREATE TABLE IF NOT EXISTS ticketypes (
  tktype INT NOT NULL,
  name   VARCHAR(30) NOT NULL,
  PRIMARY KEY (tktype)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
INSERT IGNORE INTO ticketypes (tktype, name) VALUES (0, 'الكترونية'), (1, 'ورقية');

-- Issue types (foredetails.tktype).
CREATE TABLE IF NOT EXISTS flightypes (
  id   INT NOT NULL,
  name VARCHAR(30) NOT NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
INSERT IGNORE INTO flightypes (id, name) VALUES (0, 'دولية'), (1, 'محلية');

-- Tickets of earlier years, one row per archived ticket, written outside
-- the program (the ticket search and the registration form read them).
CREATE TABLE IF NOT EXISTS tkthistory (
  sn            INT NOT NULL AUTO_INCREMENT,
  agentid       BIGINT NULL,
  clientglaccno VARCHAR(20) NULL,
  airlineid     VARCHAR(10) NULL,
  tktno         VARCHAR(30) NULL,
  pnr           VARCHAR(20) NULL,
  tktype        INT NULL,
  tktstatus     VARCHAR(5) NULL,
  paxname       VARCHAR(150) NULL,
  paxage        VARCHAR(10) NULL,
  frx           VARCHAR(5) NULL,
  tox1          VARCHAR(5) NULL,
  tox2          VARCHAR(5) NULL,
  tox3          VARCHAR(5) NULL,
  tox4          VARCHAR(5) NULL,
  tox5          VARCHAR(5) NULL,
  tox6          VARCHAR(5) NULL,
  tox7          VARCHAR(5) NULL,
  tox8          VARCHAR(5) NULL,
  tox9          VARCHAR(5) NULL,
  tox10          VARCHAR(5) NULL,
  tox11          VARCHAR(5) NULL,
  issuedate     DATE NULL,
  issueopid     VARCHAR(10) NULL,
  issueagent    VARCHAR(50) NULL,
  remarks       VARCHAR(255) NULL,
  tr            INT NULL,
  orderno       VARCHAR(50) NULL,
  flightno      VARCHAR(20) NULL,
  tktclass      VARCHAR(10) NULL,
  flightdate    VARCHAR(20) NULL,
  flighttime    VARCHAR(20) NULL,
  expirydate    VARCHAR(20) NULL,
  exchangetkt   VARCHAR(50) NULL,
  fare          DECIMAL(18,4) NULL,
  tax           DECIMAL(18,4) NULL,
  wv            DECIMAL(18,4) NULL,
  yr            DECIMAL(18,4) NULL,
  yq            DECIMAL(18,4) NULL,
  xt            DECIMAL(18,4) NULL,
  lyimprint     DECIMAL(18,4) NULL,
  totax         DECIMAL(18,4) NULL,
  grandtot      DECIMAL(18,4) NULL,
  officecomm    DECIMAL(18,4) NULL,
  agentcomm     DECIMAL(18,4) NULL,
  credit        DECIMAL(18,4) NULL,
  PRIMARY KEY (sn),
  KEY ix_tkthistory_tkt (airlineid, tktno),
  KEY ix_tkthistory_pnr (pnr),
  KEY ix_tkthistory_paxname (paxname)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
