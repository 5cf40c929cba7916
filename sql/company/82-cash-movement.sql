-- The cash-box and bank movement: the template of the workstations' movement
-- tables ("mmovement" + the workstation's suffix, made LIKE it when first
-- needed), and the indexes by which a box's vouchers and its incoming
-- transfers are found by period. Every statement may run again on an
-- existing database.

-- One row per line of the movement of one box: a receipt (RPStatus 1), a
-- payment, or an incoming transfer (status "VR"). `id` keeps the order the
-- lines were copied in.
CREATE TABLE IF NOT EXISTS mmovement (
  id           INT NOT NULL AUTO_INCREMENT,
  xstatus      VARCHAR(10) NULL,
  XDATE        DATE NULL,
  XTime        TIME NULL,
  DESCRIPTION1 VARCHAR(150) NULL,
  DESCRIPTION2 VARCHAR(255) NULL,
  SALES        DECIMAL(18,4) NOT NULL DEFAULT 0,
  RECEIPTS     DECIMAL(18,4) NOT NULL DEFAULT 0,
  RRETURNS     DECIMAL(18,4) NOT NULL DEFAULT 0,
  glaccno      VARCHAR(20) NULL,
  DocNo        INT NULL,
  OpID         VARCHAR(20) NULL,
  MType        INT NULL,
  AgencyID     VARCHAR(20) NULL,
  usersign     VARCHAR(20) NULL,
  bank         VARCHAR(150) NULL,
  chequeno     VARCHAR(50) NULL,
  xcurr        VARCHAR(10) NULL,
  xrate        DECIMAL(18,6) NULL,
  amount       DECIMAL(18,4) NULL,
  casaID       VARCHAR(20) NULL,
  BranchID     INT NULL,
  RPStatus     TINYINT NOT NULL DEFAULT 0,
  JourNO       INT NULL,
  toxcurr      VARCHAR(10) NULL,
  seqsn        BIGINT NULL,
  CasaClosed   TINYINT(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- A box's vouchers of a period, and the sums before it read from the index
-- alone; a box's incoming transfers (payments of other boxes to it) the
-- same way.
CREATE INDEX IF NOT EXISTS ix_receipt_box ON receipt (fracc, xcurr, xdate, xmoney);
CREATE INDEX IF NOT EXISTS ix_paidout_box ON paidout (fracc, xcurr, xdate, xmoney);
CREATE INDEX IF NOT EXISTS ix_paidout_target ON paidout (toacc, toxcurr, xdate, glaccno, amount);
