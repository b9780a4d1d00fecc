// Scripts of the report pages: the links into the catalog host ("zentrova"), the price request
// selection ("rfp") and the charts. Values come from the elements' data attributes, which the
// template engine fills with escaped text; no value is ever run as script. The one exception is
// the kanban chart, the array "kanbanChart" of a script element of the page, whose labels its tag
// object writes as escaped script strings.
(function () {
  function host(name) { return window[name] || (window.parent && window.parent[name]) || null; }
  function part(element) {
    return [element.getAttribute('data-classification') || '', element.getAttribute('data-classid') || '',
            parseInt(element.getAttribute('data-lineid'), 10) || 0,
            parseInt(element.getAttribute('data-linesubid'), 10) || 0];
  }
  // "[x, y],[x, y]" as pairs of numbers.
  function pairs(text) {
    var found = [], re = /\[(-?\d+), (-?\d+)\]/g, m;
    while ((m = re.exec(text || '')) !== null) found.push([parseInt(m[1], 10), parseInt(m[2], 10)]);
    return found;
  }
  // The kanban chart's entries as label and number.
  function entries(chart) {
    var found = [], i;
    for (i = 0; chart && i < chart.length; ++i) found.push([String(chart[i].label), Number(chart[i].data) || 0]);
    return found;
  }
  function bars(element, rows) {
    var most = 1, i, text = '';
    for (i = 0; i < rows.length; ++i) most = Math.max(most, rows[i][1]);
    for (i = 0; i < rows.length; ++i)
      text += rows[i][0] + ' ' + new Array(Math.round(20 * rows[i][1] / most) + 1).join('#') + ' ' + rows[i][1] + '\n';
    element.textContent = text;
  }
  function setUp() {
    var i, list, zentrova = host('zentrova'), rfp = host('rfp');
    list = document.querySelectorAll('.source, .match');
    for (i = 0; i < list.length; ++i) {
      list[i].addEventListener('dblclick', function () {
        var p = part(this);
        if (zentrova) zentrova.openPart(p[0], p[1], p[2], p[3]);
      });
    }
    list = document.querySelectorAll('.catalog');
    for (i = 0; i < list.length; ++i) {
      list[i].addEventListener('click', function () {
        if (zentrova) zentrova.openCatalog(this.getAttribute('data-catalog') || '');
      });
    }
    list = document.querySelectorAll('input.rfp_select');
    for (i = 0; i < list.length; ++i) {
      if (rfp) {
        var p = part(list[i]);
        list[i].checked = rfp.isPartSelected(p[0], p[1], p[2], p[3]);
      }
      list[i].addEventListener('change', function () {
        var p = part(this);
        if (rfp) rfp.togglePart(p[0], p[1], p[2], p[3]);
      });
    }
    list = document.querySelectorAll('.histogram, .clusters');
    for (i = 0; i < list.length; ++i) bars(list[i], pairs(list[i].getAttribute('data-points')));
    list = document.querySelectorAll('.catalogs');
    for (i = 0; i < list.length; ++i) bars(list[i], entries(window.kanbanChart));
  }
  window.reportRequestPrices = function () { var rfp = host('rfp'); if (rfp) rfp.requestPrices(); };
  document.addEventListener('DOMContentLoaded', setUp);
})();
