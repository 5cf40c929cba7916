-- Failed password checks per operator: how many in a row and when the last
-- was, so that every workstation makes a guesser of this operator wait.
ALTER TABLE login ADD COLUMN IF NOT EXISTS failedlogins INT NOT NULL DEFAULT 0;
ALTER TABLE login ADD COLUMN IF NOT EXISTS lastfailure DATETIME(3) NULL;
