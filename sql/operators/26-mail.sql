-- The owner's contacts that the daily reminder goes to.
CREATE TABLE IF NOT EXISTS ownerinfo (
  id      INT NOT NULL AUTO_INCREMENT,
  name    VARCHAR(100) NULL,
  ename   VARCHAR(100) NULL,
  title   VARCHAR(100) NULL,
  email1  VARCHAR(100) NULL,
  email2  VARCHAR(100) NULL,
  email3  VARCHAR(100) NULL,
  mobile1 VARCHAR(30) NULL,
  mobile2 VARCHAR(30) NULL,
  remarks VARCHAR(250) NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- One row per reminder mail sent: the day (the start-up day), the
-- recipients joined by "," and the workstation's time of sending.
CREATE TABLE IF NOT EXISTS emails (
  sn     INT NOT NULL AUTO_INCREMENT,
  xdate  DATE NULL,
  xemail VARCHAR(400) NULL,
  xtime  VARCHAR(20) NULL,
  PRIMARY KEY (sn),
  KEY ix_emails_day (xdate)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Update versions applied to the installation ("000.00"); the highest sn is
-- the latest.
CREATE TABLE IF NOT EXISTS xvalidate (
  sn   INT NOT NULL AUTO_INCREMENT,
  name VARCHAR(10) NULL,
  PRIMARY KEY (sn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
