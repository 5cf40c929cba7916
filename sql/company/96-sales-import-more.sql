-- The import work tables, lighter to fill and to empty: the columns every
-- run writes with the same value take it from their default, and the
-- indexes by document number go (every statement of a run finds its rows by
-- run key and line). Safe to run again.

ALTER TABLE templw
  ALTER COLUMN xrate SET DEFAULT '1',
  ALTER COLUMN vdiscount SET DEFAULT '0',
  ALTER COLUMN vendordue SET DEFAULT '0',
  ALTER COLUMN fccompcvalue SET DEFAULT '0',
  ALTER COLUMN clientdue SET DEFAULT '0',
  ALTER COLUMN remarks SET DEFAULT '';

ALTER TABLE templw DROP INDEX IF EXISTS ix_templw_doc;
ALTER TABLE lwtempft DROP INDEX IF EXISTS ix_lwtempft_doc;

-- The run key is a short text of letters and digits: compared byte by byte
-- it costs the key of every work row less than a text under the collation
-- of names.
ALTER TABLE templw MODIFY runkey VARCHAR(40) CHARACTER SET ascii COLLATE ascii_bin NOT NULL;
ALTER TABLE lwtempft MODIFY runkey VARCHAR(40) CHARACTER SET ascii COLLATE ascii_bin NOT NULL;
