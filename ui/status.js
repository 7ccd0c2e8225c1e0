// Until the front end exists, the page shows how the connection to the database stands.
(function () {
    const starting = 'Inicializace připojení k MariaDB...';
    const statusLine = document.getElementById('status');
    const addressLine = document.getElementById('address');

    function show(state, text, address = '') {
        statusLine.dataset.state = state;
        statusLine.textContent = text;
        addressLine.textContent = address;
    }

    async function refresh() {
        try {
            const status = await window.talvoran.invoke('get_system_status');
            show(status.dbConnected ? 'connected' : 'disconnected', status.dbMessage, status.dbUrlMasked);
            if (status.dbMessage === starting) setTimeout(refresh, 1000);
        } catch (error) {
            show('error', String(error));
        }
    }

    refresh();
})();
