-- Each operator's outgoing mail account. The login copies an operator's row
-- into the main window's mail settings; without a row the installation's
-- own account is used.
CREATE TABLE IF NOT EXISTS emailsrv (
  id          INT NOT NULL AUTO_INCREMENT,
  userid      VARCHAR(4) NOT NULL,
  usersign    VARCHAR(2) NULL,
  jobtitle    VARCHAR(20) NULL,
  Name        VARCHAR(40) NULL,
  xserver     VARCHAR(40) NULL,
  xport       VARCHAR(6) NULL,
  xuser       VARCHAR(50) NULL,
  -- sealed under the installation's key (shell/core/MailSecrets.h)
  xpassword   VARCHAR(400) NULL,
  -- positions in the lists of TLS modes, SSL versions and authentication types
  xUseTLS     INT NULL,
  xSSLVersion INT NULL,
  xAuthType   INT NULL,
  PRIMARY KEY (id),
  UNIQUE KEY ux_emailsrv_user_sign (userid, usersign)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
-- A sealed password is longer than the 50 characters typed.
ALTER TABLE emailsrv MODIFY COLUMN xpassword VARCHAR(400) NULL;
