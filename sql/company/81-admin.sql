-- Tables of the administrator's tools. Every statement may run again on an
-- existing database.

-- Work table filled from a spreadsheet during a migration; no form reads it.
-- The rows are replaced as a whole by each import.
CREATE TABLE IF NOT EXISTS a0 (
  sn        INT NOT NULL AUTO_INCREMENT,
  status    VARCHAR(50) NULL,
  CVStatus  VARCHAR(50) NULL,
  receiptno VARCHAR(50) NULL,
  Agencyid  VARCHAR(20) NULL,
  xdate     DATE NULL,
  PRIMARY KEY (sn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Folders watched by the ticket-file probe outside the program. A folder is
-- listed once: the key also holds when a path is changed in the grid or two
-- workstations add the same one at once.
CREATE TABLE IF NOT EXISTS organizeroute (
  sn        INT NOT NULL AUTO_INCREMENT,
  xfilepath VARCHAR(255) NOT NULL,
  remarks   VARCHAR(255) NULL,
  PRIMARY KEY (sn),
  UNIQUE KEY ux_organizeroute_path (xfilepath)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
