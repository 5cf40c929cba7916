-- The hotel invoice in a foreign currency. Every statement may run again on
-- an existing database.

-- Template of the workstations' hotel-invoice line tables: a workstation's
-- own table ("tempcurrinv" + its suffix) is made LIKE it when first needed.
-- Its lines are typed in the invoice's currency; the assignment number and
-- date and the employee number stay empty unless the operator types them.
CREATE TABLE IF NOT EXISTS tempcurrinv (
  id          INT NOT NULL AUTO_INCREMENT,
  invno       INT NOT NULL DEFAULT 0,
  xdate       DATE NULL,
  srvcode     INT NULL,
  custid      INT NOT NULL DEFAULT 0,
  custname    VARCHAR(150) NULL,
  docno       VARCHAR(50) NULL,
  amount      DECIMAL(18,4) NOT NULL DEFAULT 0,
  srvsmony    DECIMAL(18,4) NOT NULL DEFAULT 0,
  opid        VARCHAR(50) NULL,
  gencompid   INT NULL,
  paxname     VARCHAR(150) NULL,
  description VARCHAR(255) NULL,
  airlineid   VARCHAR(20) NULL,
  remarks     VARCHAR(255) NULL,
  total       DECIMAL(18,4) NOT NULL DEFAULT 0,
  takleefno   VARCHAR(50) NULL,
  takleefdate DATE NULL,
  EmpID       VARCHAR(50) NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The invoice lines keep what the hotel lines carry (a database made before
-- these columns gets them here).
ALTER TABLE invdetails
  ADD COLUMN IF NOT EXISTS takleefno   VARCHAR(50) NULL,
  ADD COLUMN IF NOT EXISTS takleefdate DATE NULL,
  ADD COLUMN IF NOT EXISTS Empid       VARCHAR(50) NULL;
