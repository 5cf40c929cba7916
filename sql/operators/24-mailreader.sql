-- The mailboxes from which the separate e-ticket reader collects receipts,
-- one row per address. The password is sealed under the installation's key
-- (shell/core/MailSecrets.h tells how the reader opens it); the account given
-- here should still be one made for the reader alone.
CREATE TABLE IF NOT EXISTS emailreadersrv (
  xmail     VARCHAR(50) NOT NULL,
  ximap     VARCHAR(40) NULL,
  xport     VARCHAR(6) NULL,
  xpassword VARCHAR(400) NULL,
  PRIMARY KEY (xmail)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
-- A sealed password is longer than the 50 characters typed.
ALTER TABLE emailreadersrv MODIFY COLUMN xpassword VARCHAR(400) NULL;
