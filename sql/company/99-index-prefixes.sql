-- Indexes whose columns lead a wider index of the same table are left out:
-- every posting writes each index of the rows it adds, and a look-up on the
-- leading columns reads the wider index as well. Databases made by earlier
-- versions lose them here.
--   agentmove:      Docno (the ticket index), agentid and its copy with the
--                   currency and date (the statement index), GenAccno (the
--                   balance index), usn (the settlement-mark index)
--   vendorstatment: Docno, vendorid and its copy, usn, the same way
--   cashier:        currency and date (the list index)
--   invdetails:     usn (the live-line index)
--   foretax, foredetails: usn (the sums and ticket-type indexes), and the
--                   copy of the document index
DROP INDEX IF EXISTS ix_agentmove_docno ON agentmove;
DROP INDEX IF EXISTS ix_agentmove_agentid ON agentmove;
DROP INDEX IF EXISTS ix_agentmove_party_date ON agentmove;
DROP INDEX IF EXISTS ix_agentmove_genaccno ON agentmove;
DROP INDEX IF EXISTS ix_agentmove_usn ON agentmove;
DROP INDEX IF EXISTS ix_vendorstatment_docno ON vendorstatment;
DROP INDEX IF EXISTS ix_vendorstatment_vendorid ON vendorstatment;
DROP INDEX IF EXISTS ix_vendorstatment_party_date ON vendorstatment;
DROP INDEX IF EXISTS ix_vendorstatment_usn ON vendorstatment;
DROP INDEX IF EXISTS ix_cashier_pick ON cashier;
DROP INDEX IF EXISTS ix_invdetails_usn ON invdetails;
DROP INDEX IF EXISTS ix_foretax_usn ON foretax;
DROP INDEX IF EXISTS ix_foretax_ticket ON foretax;
DROP INDEX IF EXISTS ix_foredetails_usn ON foredetails;
DROP INDEX IF EXISTS ix_foredetails_ticket ON foredetails;
