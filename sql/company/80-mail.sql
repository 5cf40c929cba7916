-- One row per mail that was handed to its server ("OK") or whose server
-- could not be reached ("Fail"), written by the mail sender.
CREATE TABLE IF NOT EXISTS reminder (
  sn        INT NOT NULL AUTO_INCREMENT,
  agencyid  VARCHAR(20) NULL,
  rtype     VARCHAR(50) NULL,
  rvia      VARCHAR(20) NULL,
  receiverx VARCHAR(1000) NULL,
  status    VARCHAR(10) NULL,
  usersign  VARCHAR(10) NULL,
  xdate     DATETIME NULL,
  PRIMARY KEY (sn),
  KEY ix_reminder_agency (agencyid, xdate)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
