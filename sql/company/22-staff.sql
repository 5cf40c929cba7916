-- Issuing staff in the VIDECOM reservation system, per company database.
-- Every statement may run again on an existing database.

-- One row links a staff member (operators.id of the operators database) and
-- a carrier (airlines.id) to the staff member's agent sign in VIDECOM for
-- that carrier. The link form looks for no duplicates, so the pair is not
-- unique; the imports read it by agent sign and ticketing number.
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
