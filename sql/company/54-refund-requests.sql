-- Refund requests: the tickets a customer hands in for refund, recorded
-- with a receipt before any refund is registered. Every statement may run
-- again on an existing database.

-- One row per request; `rfid` is the number claimed in `rfsn`, which the
-- refund notices share.
CREATE TABLE IF NOT EXISTS rflist (
  rfid         INT NOT NULL,
  agentid      INT NULL,
  xdate        DATE NULL,
  name         VARCHAR(100) NULL,
  tel          VARCHAR(50) NULL,
  idno         VARCHAR(50) NULL,
  deliverydays VARCHAR(10) NULL,
  opsign       VARCHAR(10) NULL,
  status       INT NOT NULL DEFAULT 0,
  rftype       INT NULL,
  remarks      VARCHAR(255) NULL,
  PRIMARY KEY (rfid),
  KEY ix_rflist_agentid (agentid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- One row per ticket of a request. A cancelled line keeps its row with
-- airline 0, no ticket number and "VOID" as passenger and route, so the
-- ticket can be handed in again.
CREATE TABLE IF NOT EXISTS rfrequest (
  sn        INT NOT NULL AUTO_INCREMENT,
  rfid      INT NOT NULL,
  airlineid INT NULL,
  tktno     VARCHAR(20) NULL,
  paxname   VARCHAR(150) NULL,
  issuedate DATE NULL,
  routex    VARCHAR(200) NULL,
  opsign    VARCHAR(10) NULL,
  remarks   VARCHAR(255) NULL,
  status    INT NOT NULL DEFAULT 0,
  xdate     DATE NULL,
  agentid   INT NULL,
  pnr       VARCHAR(20) NULL,
  PRIMARY KEY (sn),
  KEY ix_rfrequest_rfid (rfid),
  KEY ix_rfrequest_ticket (airlineid, tktno),
  KEY ix_rfrequest_xdate (xdate)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The tickets of the request a workstation is preparing: the template of its
-- scratch table ("temprfrequest" + the workstation suffix), made LIKE it when
-- first needed. The tickets stay there across uses of the form until the
-- request is saved, undone or another request is loaded.
CREATE TABLE IF NOT EXISTS temprfrequest (
  sn        INT NOT NULL AUTO_INCREMENT,
  airlineid INT NULL,
  tktno     VARCHAR(20) NULL,
  paxname   VARCHAR(150) NULL,
  issuedate DATE NULL,
  routex    VARCHAR(200) NULL,
  remarks   VARCHAR(255) NULL,
  pnr       VARCHAR(20) NULL,
  PRIMARY KEY (sn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
