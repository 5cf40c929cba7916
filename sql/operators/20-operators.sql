-- Operators and branches of the operators database.

CREATE TABLE IF NOT EXISTS login (
  id          INT NOT NULL AUTO_INCREMENT,
  userid      VARCHAR(4) NOT NULL,
  username    VARCHAR(50) NULL,
  password50  CHAR(40) NULL,
  -- The salted slow digest (Argon2id) this program checks first;
  -- password50 stays for older workstations.
  passhash    VARCHAR(255) NULL,
  userlevel   INT NOT NULL DEFAULT 0,
  usersign    VARCHAR(2) NULL,
  SkinDir     VARCHAR(150) NULL,
  skinname    VARCHAR(60) NULL,
  officeid    INT NULL,
  tel         VARCHAR(20) NULL,
  email       VARCHAR(50) NULL,
  pcname      VARCHAR(256) NULL,
  -- the operator's own mail password, sealed under the installation's key
  -- (shell/core/MailSecrets.h)
  emailpass   VARCHAR(400) NULL,
  vrsyl       VARCHAR(20) NULL,
  vrsuz       VARCHAR(20) NULL,
  empglaccno  VARCHAR(20) NULL,
  PRIMARY KEY (id),
  UNIQUE KEY ux_login_userid (userid),
  -- The sign is the operator's identity on every audit and business row.
  UNIQUE KEY ux_login_usersign (usersign)
) ENGINE=InnoDB;

-- An operators database made before the slow digest was kept.
ALTER TABLE login ADD COLUMN IF NOT EXISTS passhash VARCHAR(255) NULL AFTER password50;
-- A sealed mail password is longer than the 50 characters typed.
ALTER TABLE login MODIFY COLUMN emailpass VARCHAR(400) NULL;

CREATE TABLE IF NOT EXISTS branches (
  bid   INT NOT NULL,
  bname VARCHAR(100) NULL,
  PRIMARY KEY (bid)
) ENGINE=InnoDB;
