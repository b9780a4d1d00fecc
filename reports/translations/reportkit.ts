<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>reportkit</name>
    <message>
        <source>Dubletten Report</source>
        <translation>Duplicates Report</translation>
    </message>
    <message>
        <source>Lieferanten finden</source>
        <translation>Find Suppliers</translation>
    </message>
    <message>
        <source>Lieferantenstandorte</source>
        <translation>Supplier Branches</translation>
    </message>
    <message>
        <source>Ihre Suche hat keine Ergebnisse geliefert!</source>
        <translation>Your search returned no results!</translation>
    </message>
</context>
</TS>
