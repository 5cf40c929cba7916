-- The charge for paying a carrier by cheque, added to the carrier
-- settlement. NULL keeps the amount every settlement has always added.
ALTER TABLE geninfo
  ADD COLUMN IF NOT EXISTS chequecharge DECIMAL(18,4) NULL;
