-- The carrier settlement sums a vendor's services of a period with their
-- taxes and ticket types. These indexes hold every column it reads, so the
-- sums come from the indexes alone: the vendor's services in date order,
-- then one look-up each in the taxes and the segments, without reading the
-- rows themselves.
CREATE INDEX IF NOT EXISTS ix_foreigntrans_settlement
  ON foreigntrans (vendglaccno, xdate, status, vdiscountype, vdiscount);
CREATE INDEX IF NOT EXISTS ix_foredetails_tktype ON foredetails (usn, tktype);
CREATE INDEX IF NOT EXISTS ix_foretax_sums ON foretax (usn, Fare, wv, yq, yr, cp, penalty, libya, xt);
