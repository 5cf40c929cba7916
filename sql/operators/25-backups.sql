-- The daily dumps written at program close: one row per workstation and
-- day, so that only the first close of the day writes the dump.
CREATE TABLE IF NOT EXISTS backups (
  sn        INT NOT NULL AUTO_INCREMENT,
  PcName    VARCHAR(256) NULL,
  xdatabase VARCHAR(64) NULL,
  xdate     DATE NULL,
  opid      VARCHAR(10) NULL,
  PRIMARY KEY (sn),
  KEY backups_pc_day (PcName, xdate)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
