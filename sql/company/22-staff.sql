-- Issuing staff in the VIDECOM reservation system, per company database.
-- Every statement may run again on an existing database.

-- One row links a staff member (operators.id of the operators database) and
-- a carrier (airlines.id) to the staff member's agent sign in VIDECOM for
-- that carrier. A staff member may hold several signs on one carrier; the
-- link form refuses an agent sign the carrier already has, since the imports
-- read the table by agent sign and ticketing number.
CREATE TABLE IF NOT EXISTS videcom (
  sn          INT NOT NULL AUTO_INCREMENT,
  id          INT NOT NULL,
  carrierid   INT NOT NULL,
  operator    VARCHAR(50) NOT NULL,
  CarrierCode VARCHAR(10) NULL,
  UserSign    VARCHAR(2)  NULL,
  bid         INT NULL,
  PRIMARY KEY (sn),
  KEY ix_videcom_staff (id, carrierid),
  KEY ix_videcom_carrier (carrierid),
  KEY ix_videcom_agent (operator, CarrierCode)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
