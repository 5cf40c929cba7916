-- Rights of operators beyond the menus. Every statement may run again on an
-- existing database.

-- Which cash boxes and bank accounts an operator may view, receive into and
-- pay out of. While the table has no row nothing is restricted; once it has
-- any, an operator may use an account only through a row of its own with the
-- flag set.
CREATE TABLE IF NOT EXISTS casarights (
  userid   VARCHAR(4) NOT NULL,
  casaid   VARCHAR(20) NOT NULL,
  xview    TINYINT NOT NULL DEFAULT 0,
  xreceipt TINYINT NOT NULL DEFAULT 0,
  xpaidout TINYINT NOT NULL DEFAULT 0,
  PRIMARY KEY (userid, casaid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
