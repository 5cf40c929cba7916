-- The version of these scripts, stamped into the company database after
-- every script before this one (the last in name order) has run. A program
-- whose scripts carry a higher number than the database's stamp tells so at
-- login and lets an administrator run the scripts again; scripts/run does
-- the same for the databases of its server. Raise the number with every
-- change of a company script.
CREATE TABLE IF NOT EXISTS schemaversion (
  id      TINYINT NOT NULL,
  version INT NOT NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
INSERT INTO schemaversion (id, version) VALUES (1, 2026121806)
  ON DUPLICATE KEY UPDATE version = GREATEST(version, VALUES(version));
