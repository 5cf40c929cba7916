-- What opening a saved voucher again needs: its journal lines, its
-- customer-ledger rows and the cashier items it paid are found by the
-- voucher's document number. Every statement may run again on an existing
-- database.
CREATE INDEX IF NOT EXISTS ix_details_docno ON details (docno);
CREATE INDEX IF NOT EXISTS ix_agentmove_seqsn ON agentmove (seqsn);
CREATE INDEX IF NOT EXISTS ix_vendorstatment_seqsn ON vendorstatment (seqsn);
CREATE INDEX IF NOT EXISTS ix_cashier_receiptno ON cashier (receiptno);
