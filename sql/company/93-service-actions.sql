-- The services report's postings, deletion and repairs find a ticket's rows
-- written before services had keys (and stray rows no service holds) by
-- carrier, document number and status (the taxes and segments by their
-- document index).
CREATE INDEX IF NOT EXISTS ix_vendorstatment_ticket ON vendorstatment (Docno, status, airlineid);
-- The refund-sign correction walks the refunds of a period.
CREATE INDEX IF NOT EXISTS ix_foreigntrans_status_xdate ON foreigntrans (status, xdate);
