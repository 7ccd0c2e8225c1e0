import { BarController, BarElement, CategoryScale, Chart, Legend, LinearScale, Tooltip } from 'chart.js';
import { useEffect, useRef } from 'preact/hooks';

Chart.register(BarController, BarElement, CategoryScale, LinearScale, Legend, Tooltip);

export interface Series {
    label: string;
    values: number[];
}

// Calm colours that stay apart in print and for the common kinds of colour blindness.
const colours = ['#1f5f8b', '#e07b00', '#2e7d32', '#8e44ad', '#b71c1c', '#00838f', '#6d4c41'];

/// Bars of one or more series over the same labels (months, workplaces, codes), beside the table that holds the
/// same numbers for reading.
export function BarPlot(props: { label: string; labels: string[]; series: Series[]; height?: number; horizontal?: boolean }) {
    const canvas = useRef<HTMLCanvasElement>(null);
    const chart = useRef<Chart | null>(null);
    useEffect(() => {
        const context = canvas.current?.getContext('2d');
        // A document without drawing (the component tests) shows the table alone.
        if (!context) return;
        chart.current = new Chart(context, {
            type: 'bar',
            data: { labels: [], datasets: [] },
            options: {
                animation: false,
                responsive: true,
                maintainAspectRatio: false,
                indexAxis: props.horizontal ? 'y' : 'x',
                plugins: { legend: { display: props.series.length > 1, position: 'bottom' } },
                scales: { y: { beginAtZero: true, ticks: { precision: 0 } } },
                locale: 'cs-CZ',
            },
        });
        return () => chart.current?.destroy();
    }, []);
    useEffect(() => {
        const drawn = chart.current;
        if (!drawn) return;
        drawn.data.labels = props.labels;
        drawn.data.datasets = props.series.map((series, index) => ({
            label: series.label, data: series.values, backgroundColor: colours[index % colours.length],
        }));
        drawn.update();
    }, [props.labels, props.series]);
    return (
        <figure class="plot" style={{ height: `${props.height ?? 220}px` }}>
            <canvas ref={canvas} role="img" aria-label={props.label} />
        </figure>
    );
}
