-- Issuing staff of the operators database. Every statement may run again on
-- an existing database.

-- Ticketing agents whose two-letter sign is recorded on the services they
-- sell; they need not be operators of the program. A number or a sign alone
-- may repeat, the pair may not.
CREATE TABLE IF NOT EXISTS operators (
  id       INT NOT NULL AUTO_INCREMENT,
  userid   VARCHAR(4)  NOT NULL,
  usersign VARCHAR(2)  NOT NULL,
  username VARCHAR(40) NULL,
  officeID INT NULL,
  vrsyl    VARCHAR(20) NULL,
  vrsuz    VARCHAR(20) NULL,
  PRIMARY KEY (id),
  UNIQUE KEY ux_operators_user (userid, usersign),
  KEY ix_operators_usersign (usersign),
  KEY ix_operators_vrsyl (vrsyl),
  KEY ix_operators_vrsuz (vrsuz)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The issuing signs that the service registration accepts: every sign of
-- the issuing staff and of the operators, in upper case. A view, so that a
-- sign is accepted from the moment its staff member or operator is added
-- and no longer once the row is gone.
CREATE OR REPLACE SQL SECURITY INVOKER VIEW alloperators AS
  SELECT UPPER(usersign) AS usersign FROM operators
  UNION
  SELECT UPPER(usersign) FROM login WHERE usersign IS NOT NULL AND usersign <> '';
