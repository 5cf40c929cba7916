-- One row per committed save: a save writes its token in its own
-- transaction, so that after a connection lost during the commit the
-- program can tell whether the save was made. Old tokens are only history.
-- `note`: what a save that commits in its last statement must be able to
-- tell after its answer was lost, e.g. the numbers that statement drew.
CREATE TABLE IF NOT EXISTS savetokens (
  token   CHAR(36) NOT NULL,
  savedat DATETIME NOT NULL,
  note    VARCHAR(255) NULL,
  PRIMARY KEY (token),
  KEY ix_savetokens_savedat (savedat)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- A database made before the note was kept, or when it held one number.
ALTER TABLE savetokens ADD COLUMN IF NOT EXISTS note VARCHAR(255) NULL AFTER savedat;
ALTER TABLE savetokens MODIFY COLUMN note VARCHAR(255) NULL;
