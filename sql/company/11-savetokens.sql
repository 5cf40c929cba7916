-- One row per committed save: a save writes its token in its own
-- transaction, so that after a connection lost during the commit the
-- program can tell whether the save was made. Old tokens are only history.
CREATE TABLE IF NOT EXISTS savetokens (
  token   CHAR(36) NOT NULL,
  savedat DATETIME NOT NULL,
  PRIMARY KEY (token),
  KEY ix_savetokens_savedat (savedat)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
