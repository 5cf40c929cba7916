-- A party's rows of one kind in one currency (its opening balance, srvcode
-- or srvstype 22): the opening's save reads them with their locks. Through
-- the party's index of every line (agentid, xcurr, ...) that read passed
-- every row of the party in the currency and waited for each one another
-- save held (a settlement, a claim), while that save waited for the
-- opening's row: two saves in a circle. Through this one it touches the
-- rows of the kind alone.
CREATE INDEX IF NOT EXISTS ix_agentmove_party_code ON agentmove (agentid, srvcode, xcurr);
CREATE INDEX IF NOT EXISTS ix_vendorstatment_party_code ON vendorstatment (vendorid, srvstype, xcurr);
