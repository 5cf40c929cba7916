-- Tables of ticket issue, requests and refunds. Every statement may run
-- again on an existing database.

-- Printed issue records (TR). A TR printed again gets another row.
CREATE TABLE IF NOT EXISTS trlist (
  sn       INT NOT NULL AUTO_INCREMENT,
  xdate    DATE NULL,
  trno     INT NULL,
  servtype VARCHAR(50) NULL,
  usersign VARCHAR(50) NULL,
  vendor   VARCHAR(150) NULL,
  customer VARCHAR(150) NULL,
  servcode VARCHAR(20) NULL,
  PRIMARY KEY (sn),
  KEY ix_trlist_trno (trno)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
