-- The services report reads the services of a period (by date, or by a
-- vendor, a carrier and a date) and, per service, its tax and segment rows,
-- the settlement marks of its customer- and vendor-ledger rows and the
-- invoice line it stands on, each found by the service's key `usn`.
-- Every statement may run again on an existing database.
CREATE INDEX IF NOT EXISTS ix_foreigntrans_xdate ON foreigntrans (xdate);
CREATE INDEX IF NOT EXISTS ix_foreigntrans_vendor_carrier ON foreigntrans (vendglaccno, carrier, xdate);
-- The marks the settlement filter tests and a sorted report shows, read from
-- the index without the ledger rows themselves.
CREATE INDEX IF NOT EXISTS ix_agentmove_usn_applyx ON agentmove (usn, applyx);
CREATE INDEX IF NOT EXISTS ix_vendorstatment_usn_applied ON vendorstatment (usn, applied);
-- The invoice number of a service's live invoice line, from the index alone.
CREATE INDEX IF NOT EXISTS ix_invdetails_usn_live ON invdetails (usn, status, invno);
