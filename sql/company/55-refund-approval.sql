-- Refund approval: the refund commission an approval deducted from a
-- customer-ledger refund row, kept on the row so that withdrawing the
-- approval gives exactly that amount back (to the row's credit and off the
-- service's commission and due) and a later approval charges once.
ALTER TABLE agentmove
  ADD COLUMN IF NOT EXISTS rfcomm DECIMAL(18,4) NOT NULL DEFAULT 0;
