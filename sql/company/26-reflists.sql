-- Airlines, customer groups and the service codes. Every statement may run
-- again on an existing database.

-- One row per carrier. Services carry the airline number `CompID`, so it is
-- unique; the staff list of the reservation system refers to `id`. The
-- commission columns and their accounts are read by other forms only.
CREATE TABLE IF NOT EXISTS airlines (
  id               INT NOT NULL AUTO_INCREMENT,
  CompID           INT NOT NULL,
  code             VARCHAR(2)  NULL,
  name             VARCHAR(50) NULL,
  country          VARCHAR(50) NULL,
  status           TINYINT(1) NOT NULL DEFAULT 1,
  commission       DECIMAL(9,3) NOT NULL DEFAULT 0,
  Agentcomm        DECIMAL(9,3) NOT NULL DEFAULT 0,
  GenAccNo         VARCHAR(20) NULL,
  domesticomm      DECIMAL(9,3) NOT NULL DEFAULT 0,
  domesticgenaccno VARCHAR(20) NULL,
  PRIMARY KEY (id),
  UNIQUE KEY ux_airlines_compid (CompID),
  KEY ix_airlines_status (status, code)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Customer groups; customers name theirs in `agencies.groupid` (0 = none).
-- A new group is offered to the lists (`status` 1) until it is taken off
-- them with 0.
CREATE TABLE IF NOT EXISTS `groups` (
  groupid   INT NOT NULL,
  groupname VARCHAR(45) NULL,
  status    INT NOT NULL DEFAULT 1,
  PRIMARY KEY (groupid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The service codes: category 1 the sellable services (codes below 100,
-- listed by `sn`), other categories the fixed posting kinds.
CREATE TABLE IF NOT EXISTS services (
  servcode  INT NOT NULL,
  servname  VARCHAR(100) NULL,
  servename VARCHAR(100) NULL,
  incomegl  VARCHAR(20) NULL,
  expensgl  VARCHAR(20) NULL,
  catag     INT NOT NULL DEFAULT 1,
  sn        INT NOT NULL DEFAULT 0,
  PRIMARY KEY (servcode),
  KEY ix_services_catag (catag, sn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
