-- Tables of a company database used by the shell's shared routines. Every
-- statement may run again on an existing database.

-- Counter rows behind the stored procedures: one row per sequence, advanced
-- under its row lock, so concurrent callers never get the same number.
CREATE TABLE IF NOT EXISTS genusn (
  id  INT NOT NULL,
  usn BIGINT NOT NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB;

CREATE TABLE IF NOT EXISTS invnoseq (
  id      INT NOT NULL AUTO_INCREMENT,
  InvType VARCHAR(10) NOT NULL,
  InvYr   INT NOT NULL,
  InvNo   INT NOT NULL,
  PRIMARY KEY (id),
  UNIQUE KEY ux_invnoseq (InvType, InvYr)
) ENGINE=InnoDB;
