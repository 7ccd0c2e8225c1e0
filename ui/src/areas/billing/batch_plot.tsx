import { useEffect, useState } from 'preact/hooks';
import { errorText, invoke, type Args } from '../../common/bridge';
import { showMoney } from '../../common/numbers';
import type { Batch } from './billing_values';

type Filter = Omit<Args<'get_billing_batches_page'>['input'], 'page' | 'pageSize' | 'year'>;

const colours = ['#1f5f8b', '#6a9f3a', '#c77c02', '#8e44ad', '#c0392b', '#16a085', '#7f8c8d'];
const months = ['1', '2', '3', '4', '5', '6', '7', '8', '9', '10', '11', '12'];

/// Amounts of a year's batches by month, stacked by insurer, with what was paid beside them. It reads the list's
/// pages only: opening a batch would re-price it.
export function BatchPlot(props: { year: number; filter: Filter }) {
    const [rows, setRows] = useState<Batch[] | null>(null);
    const [error, setError] = useState('');
    useEffect(() => {
        let current = true;
        (async () => {
            const all: Batch[] = [];
            for (let page = 1; ; ++page) {
                const reply = await invoke('get_billing_batches_page', { input: { ...props.filter, year: props.year, page, pageSize: 500 } });
                all.push(...reply.rows);
                if (all.length >= reply.totalCount || !reply.rows.length) break;
            }
            if (current) setRows(all);
        })().catch((failure) => current && setError(errorText(failure)));
        return () => void (current = false);
    }, [props.year, JSON.stringify(props.filter)]);

    if (error) return <p class="error">{error}</p>;
    if (!rows) return <p class="list-state">Načítám graf…</p>;
    const insurers = [...new Set(rows.map((b) => b.insuranceCode))].sort();
    const amount = (month: number, insurer: string) =>
        rows.filter((b) => b.month === month && b.insuranceCode === insurer).reduce((sum, b) => sum + Number(b.totalAmountKc), 0);
    const paid = (month: number) => rows.filter((b) => b.month === month).reduce((sum, b) => sum + Number(b.paidAmountKc), 0);
    const totals = months.map((_, i) => insurers.reduce((sum, code) => sum + amount(i + 1, code), 0));
    const top = Math.max(1, ...totals, ...months.map((_, i) => paid(i + 1)));
    const width = 640;
    const height = 150;
    const left = 70;
    const slot = (width - left) / 12;
    const y = (value: number) => height - 18 - (value / top) * (height - 28);
    return (
        <figure class="batch-plot" id="batch-plot">
            <svg viewBox={`0 0 ${width} ${height}`} role="img" aria-label={`Částky dávek roku ${props.year} po měsících`}>
                <line x1={left} x2={width} y1={y(0)} y2={y(0)} stroke="#9aa5b1" />
                <text x={left - 4} y={y(top) + 4} text-anchor="end" class="axis">{showMoney(top)}</text>
                <text x={left - 4} y={y(0) + 4} text-anchor="end" class="axis">0</text>
                {months.map((label, i) => {
                    let base = 0;
                    const x = left + i * slot + 4;
                    return (
                        <g>
                            {insurers.map((code, k) => {
                                const value = amount(i + 1, code);
                                const bar = <rect x={x} width={slot * 0.5} y={y(base + value)} height={y(base) - y(base + value)} fill={colours[k % colours.length]}>
                                    <title>{`${label}/${props.year} ZP ${code}: ${showMoney(value)} Kč`}</title></rect>;
                                base += value;
                                return bar;
                            })}
                            <rect x={x + slot * 0.52} width={slot * 0.25} y={y(paid(i + 1))} height={y(0) - y(paid(i + 1))} fill="#b0bec5">
                                <title>{`${label}/${props.year} uhrazeno: ${showMoney(paid(i + 1))} Kč`}</title></rect>
                            <text x={x + slot * 0.37} y={height - 4} text-anchor="middle" class="axis">{label}</text>
                        </g>
                    );
                })}
            </svg>
            <figcaption>
                {insurers.map((code, k) => <span class="legend"><i style={{ background: colours[k % colours.length] }} />ZP {code}</span>)}
                <span class="legend"><i style={{ background: '#b0bec5' }} />uhrazeno</span>
                <span class="muted">Kč po měsících roku {props.year}</span>
            </figcaption>
        </figure>
    );
}
