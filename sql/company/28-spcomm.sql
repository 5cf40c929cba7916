-- Special commissions that depart from the rates kept on the vendor. Every
-- statement may run again on an existing database. Percentages keep three
-- decimals, as the vendors' own rates do.

-- The percentage a customer gets on the sales of a vendor: one row per
-- vendor account and customer account.
CREATE TABLE IF NOT EXISTS spcomm (
  sn          INT NOT NULL AUTO_INCREMENT,
  Vglaccno    VARCHAR(10) NOT NULL,
  Agencygl    VARCHAR(10) NOT NULL,
  Airlineid   BIGINT NULL,
  AgencyID    VARCHAR(10) NULL,
  AgencyName  VARCHAR(50) NULL,
  AgencyComm  DECIMAL(9,3) NOT NULL DEFAULT 0,
  PRIMARY KEY (sn),
  UNIQUE KEY ux_spcomm_pair (Vglaccno, Agencygl),
  KEY ix_spcomm_agency (AgencyID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The percentage a vendor gives on an airline's tickets of one issue type
-- (0 international, 1 domestic) and one status (NW, VO, EX, RF).
CREATE TABLE IF NOT EXISTS vendorspcomm (
  sn          INT NOT NULL AUTO_INCREMENT,
  Airlineid   INT NOT NULL,
  vendorid    BIGINT NOT NULL,
  VendorComm  DECIMAL(9,3) NOT NULL DEFAULT 0,
  tktype      INT NOT NULL DEFAULT 0,
  tktStatus   VARCHAR(2) NOT NULL,
  PRIMARY KEY (sn),
  UNIQUE KEY ux_vendorspcomm_rate (Airlineid, vendorid, tktype, tktStatus),
  KEY ix_vendorspcomm_vendor (vendorid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
