-- The commission a service's vendor commission is checked against. NULL
-- until some writer records one: the correction report lists only services
-- that have one, so an untouched register shows nothing to correct.
ALTER TABLE foreigntrans
  ADD COLUMN IF NOT EXISTS fmcomm DECIMAL(18,4) NULL;

