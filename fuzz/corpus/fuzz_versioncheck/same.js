document.write('v3.6');
