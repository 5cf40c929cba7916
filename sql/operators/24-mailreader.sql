-- The mailboxes from which the separate e-ticket reader collects receipts,
-- one row per address. The password is kept as typed, in clear: whoever
-- reads this table reads it, so the account given here should be one made
-- for the reader alone.
CREATE TABLE IF NOT EXISTS emailreadersrv (
  xmail     VARCHAR(50) NOT NULL,
  ximap     VARCHAR(40) NULL,
  xport     VARCHAR(6) NULL,
  xpassword VARCHAR(50) NULL,
  PRIMARY KEY (xmail)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
