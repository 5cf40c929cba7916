-- The services report's postings, deletion and repairs find a ticket's rows
-- written before services had keys (and stray rows no service holds) by
-- carrier, document number and status.
CREATE INDEX IF NOT EXISTS ix_vendorstatment_ticket ON vendorstatment (Docno, status, airlineid);
CREATE INDEX IF NOT EXISTS ix_foretax_ticket ON foretax (docno, Status, airlineid);
CREATE INDEX IF NOT EXISTS ix_foredetails_ticket ON foredetails (docno, Status, airlineid);
-- The refund-sign correction walks the refunds of a period.
CREATE INDEX IF NOT EXISTS ix_foreigntrans_status_xdate ON foreigntrans (status, xdate);
