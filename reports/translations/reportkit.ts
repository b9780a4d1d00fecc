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
        <source>Make-or-Buy Report</source>
        <translation>Make-or-Buy Report</translation>
    </message>
    <message>
        <source>Vendrium</source>
        <translation>Vendrium</translation>
    </message>
    <message>
        <source>Make or Buy Report</source>
        <translation>Make or Buy Report</translation>
    </message>
    <message>
        <source>Make or Buy Report erstellen</source>
        <translation>Create Make or Buy Report</translation>
    </message>
    <message>
        <source>Sie müssen die By-Country Klassifikation installiert haben, um die Lieferantenstandorte-Berichte erstellen zu können!</source>
        <translation>You must have installed the by-country classification to create supplier branches reports!</translation>
    </message>
    <message>
        <source>Lieferantensuche</source>
        <translation>Supplier Search</translation>
    </message>
    <message>
        <source>Lieferantensuche erstellen</source>
        <translation>Create Supplier Search</translation>
    </message>
    <message>
        <source>Cost Mockup</source>
        <translation>Cost Mockup</translation>
    </message>
    <message>
        <source>Cost Mockup Report</source>
        <translation>Cost Mockup Report</translation>
    </message>
    <message>
        <source>Cost Mockup Report erstellen</source>
        <translation>Create Cost Mockup Report</translation>
    </message>
    <message>
        <source>Ihre Suche hat keine Ergebnisse geliefert!</source>
        <translation>Your search returned no results!</translation>
    </message>
    <message>
        <source>Exportiert Berichte als HTML Dateien mit Bildern</source>
        <translation>Exports reports as HTML files with images</translation>
    </message>
    <message>
        <source>Den Bericht im HTML Format mit Bildern zusammenzippen</source>
        <translation>Zips the report in HTML format with images</translation>
    </message>
    <message>
        <source>Zielverzeichnis wählen</source>
        <translation>Choose the target folder</translation>
    </message>
    <message>
        <source>Bericht exportieren</source>
        <translation>Export report</translation>
    </message>
    <message>
        <source>Zip-Dateien (*.zip)</source>
        <translation>Zip files (*.zip)</translation>
    </message>
    <message>
        <source>Die zum Generieren des Reports benötigte Vorlage konnte unter %1 nicht gefunden werden!</source>
        <translation>The template needed to generate the report could not be found at %1!</translation>
    </message>
    <message>
        <source>Verschickt den zusammengezippten Bericht im HTML Format per E-Mail</source>
        <translation>Sends the zipped report in HTML format by e-mail</translation>
        <source>Variablentyp</source>
        <translation>Variable type</translation>
    </message>
    <message>
        <source>Variable</source>
        <translation>Variable</translation>
    </message>
    <message>
        <source>Beschriftung</source>
        <translation>Caption</translation>
    </message>
    <message>
        <source>Einheit</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>ERP</source>
        <translation>ERP</translation>
    </message>
    <message>
        <source>Tabelle</source>
        <translation>Table</translation>
    </message>
    <message>
        <source>Verzeichnis mit Zeichnungen auswählen</source>
        <translation>Choose the folder with drawings</translation>
    </message>
    <message>
        <source>Sie müssen ein gültiges Verzeichnis auswählen!</source>
        <translation>You must choose a valid folder!</translation>
    </message>
    <message>
        <source>&lt;b&gt;Beachten Sie:&lt;/b&gt;&lt;p&gt;Sie möchten eine geometrische Suche ber &lt;b&gt;alle Kataloge&lt;/b&gt; durchführen. Dies kann einige Minuten in Anspruch nehmen. Schränken Sie die Anzahl der zu durchsuchenden Kataloge ein, um eine schnellere Suche auszuführen.&lt;/p&gt;&lt;p&gt;&lt;b&gt;Möchten Sie die Suche dennoch ausführen?&lt;/b&gt;&lt;/p&gt;</source>
        <translation>&lt;b&gt;Please note:&lt;/b&gt;&lt;p&gt;You are about to run a geometric search over &lt;b&gt;all catalogs&lt;/b&gt;. This may take several minutes. Limit the number of catalogs to search for a faster search.&lt;/p&gt;&lt;p&gt;&lt;b&gt;Do you want to run the search anyway?&lt;/b&gt;&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Um eine Preisanfrage verschicken zu können, müssen Sie zuerst Teile auswählen!</source>
        <translation>To send a request for prices, you must first select parts!</translation>
    </message>
    <message>
        <source>Die Preisanfrage konnte nicht an folgende Empfänger gesendet werden:</source>
        <translation>The request for prices could not be sent to the following recipients:</translation>
    </message>
    <message>
        <source>Der Bericht konnte nicht exportiert werden!</source>
        <translation>The report could not be exported!</translation>
    </message>
    <message>
        <source>Der Bericht konnte nicht gespeichert werden: %1</source>
        <translation>The report could not be stored: %1</translation>
    </message>
    <message>
        <source>Der Bericht konnte nicht gespeichert werden: TAVORIN_USER ist nicht gesetzt</source>
        <translation>The report could not be stored: TAVORIN_USER is not set</translation>
    </message>
    <message>
        <source>Bericht erfolgreich exportiert!</source>
        <translation>Report exported successfully!</translation>
    </message>
    <message>
        <source>Drucken wird vorbereitet</source>
        <translation>Preparing to print</translation>
    </message>
    <message>
        <source>Druckvorschau: %1</source>
        <translation>Print preview: %1</translation>
    </message>
    <message>
        <source>erste %1 Teile</source>
        <translation>first %1 parts</translation>
    </message>
    <message>
        <source>Den Bericht als PDF Datei exportieren</source>
        <translation>Export the report as PDF file</translation>
    </message>
    <message>
        <source>PDF-Dateien (*.pdf)</source>
        <translation>PDF files (*.pdf)</translation>
    </message>
    <message>
        <source>PDF wird generiert...</source>
        <translation>Generating PDF...</translation>
    </message>
    <message>
        <source>Berichtverwaltung %1 Reports</source>
        <translation>%1 Report Management</translation>
    </message>
    <message>
        <source>Bericht</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>Verzeichnis</source>
        <translation>Directory</translation>
    </message>
    <message>
        <source>Erstellt am</source>
        <translation>Created on</translation>
    </message>
    <message>
        <source>Bericht löschen</source>
        <translation>Delete Report</translation>
    </message>
    <message>
        <source>Suche wird durchgeführt</source>
        <translation>Searching</translation>
    </message>
    <message>
        <source>Bericht wird generiert</source>
        <translation>Generating report</translation>
    </message>
    <message>
        <source>Kanban Report</source>
        <translation>Kanban Report</translation>
    </message>
    <message>
        <source>Für die Kanban Suche müssen Sie mit dem ERP System verbunden sein!</source>
        <translation>For the kanban search you must be connected to the ERP system!</translation>
    </message>
    <message>
        <source>Die Daten des Lieferanten konnten nicht gelesen werden!</source>
        <translation>The supplier's data could not be read!</translation>
    </message>
</context>
</TS>
